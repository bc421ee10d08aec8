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

}  // namespace
}  // namespace corvel
