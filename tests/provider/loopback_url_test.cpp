/*
 * Pins how a provider base URL is judged by where it points. is_loopback_base_url must accept only
 * plain spellings of this machine. destination_of sorts a URL into this computer, local network or
 * internet, base_url_host gives the host that sorting went by, and label_of gives the words shown
 * for each class. Both tables run every row through the functions and print the URL on a mismatch.
 */
#include <gtest/gtest.h>

#include "provider/loopback_url.hpp"

namespace corvel {
namespace {

TEST(LoopbackUrl, OnlyThisMachineCounts) {
  struct Case {
    const char* url;
    bool loopback;
  };
  for (const Case& c : {
           Case{"http://localhost:11434", true},
           Case{"http://LOCALHOST:11434/v1", true},
           Case{"http://localhost.:11434", true},
           Case{"http://127.0.0.1:11434", true},
           Case{"http://127.255.3.9", true},
           Case{"https://127.0.0.1/", true},
           Case{"http://[::1]:11434", true},
           Case{"http://[0:0:0:0:0:0:0:1]/", true},
           Case{"http://localhost.example.com:11434", false},
           Case{"http://127.0.0.1.example.com", false},
           Case{"http://128.0.0.1", false},
           Case{"http://0x7f.1", false},
           Case{"http://2130706433", false},
           Case{"http://127.1", false},
           Case{"http://localhost@evil.example:11434", false},
           Case{"http://evil.example#@localhost", false},
           Case{"http://[::2]:11434", false},
           Case{"http://[::1]x", false},
           Case{"ftp://localhost", false},
           Case{"localhost:11434", false},
           Case{"", false},
       }) {
    EXPECT_EQ(is_loopback_base_url(c.url), c.loopback) << c.url;
  }
}

TEST(Destination, FromTheBaseUrlsHost) {
  struct Case {
    const char* url;
    Destination destination;
    const char* host;
  };
  for (const Case& c : {
           Case{"http://localhost:11434", Destination::ThisComputer, "localhost"},
           Case{"http://127.0.0.1:11434/v1", Destination::ThisComputer, "127.0.0.1"},
           Case{"http://[::1]:11434", Destination::ThisComputer, "::1"},
           Case{"http://192.168.1.20:11434", Destination::LocalNetwork, "192.168.1.20"},
           Case{"http://10.0.0.5", Destination::LocalNetwork, "10.0.0.5"},
           Case{"http://172.16.0.1", Destination::LocalNetwork, "172.16.0.1"},
           Case{"http://172.31.255.1", Destination::LocalNetwork, "172.31.255.1"},
           Case{"http://169.254.3.4", Destination::LocalNetwork, "169.254.3.4"},
           Case{"http://[fd12::1]:8080", Destination::LocalNetwork, "fd12::1"},
           Case{"http://[fe80::1]", Destination::LocalNetwork, "fe80::1"},
           Case{"http://gpu-box.local:11434", Destination::LocalNetwork, "gpu-box.local"},
           Case{"http://172.32.0.1", Destination::Internet, "172.32.0.1"},
           Case{"https://API.Anthropic.com/v1", Destination::Internet, "api.anthropic.com"},
           Case{"http://[2001:db8::1]", Destination::Internet, "2001:db8::1"},
           Case{"http://localhost@evil.example", Destination::Internet, ""},
           Case{"not a url", Destination::Internet, ""},
       }) {
    EXPECT_EQ(destination_of(c.url), c.destination) << c.url;
    // The host comes back lowercased and without brackets. Where no host can be taken, as with a
    // user part before @ or no scheme at all, it is empty and the destination falls back to
    // internet.
    EXPECT_EQ(base_url_host(c.url), c.host) << c.url;
  }
  // The labels are the exact texts each destination is shown as.
  EXPECT_EQ(label_of(Destination::ThisComputer), "this computer");
  EXPECT_EQ(label_of(Destination::LocalNetwork), "local network");
  EXPECT_EQ(label_of(Destination::Internet), "internet");
}

}  // namespace
}  // namespace corvel
