/*
 * Exercises check_project_path, which turns a user-given relative path into its stored form or an
 * error with a message, and project_path_key, which gives paths a comparison key. It then checks
 * ProjectFile's extension rules and byte sharing. Accepted paths come back with forward slashes
 * and composed Unicode.
 */
#include "model/project_path.hpp"

#include <gtest/gtest.h>

#include "model/project_file.hpp"

namespace corvel {
namespace {

TEST(ProjectPath, AcceptsPathsInsideTheProject) {
  const struct {
    const char* in;
    const char* stored;
  } cases[] = {
      {"figures/model.pdf", "figures/model.pdf"},
      {"sections\\methods.tex", "sections/methods.tex"},
      {"acmart.cls", "acmart.cls"},
      {"figures/Mo\u0308bius.png", "figures/M\u00f6bius.png"},  // stored composed
      {".latexmkrc", ".latexmkrc"},
      {"con-figure.tex", "con-figure.tex"},
      {"a..b.tex", "a..b.tex"},
  };
  for (const auto& c : cases) {
    const auto checked = check_project_path(c.in);
    ASSERT_TRUE(checked) << c.in << ": " << checked.error();
    EXPECT_EQ(*checked, c.stored);
  }
}

TEST(ProjectPath, RefusesPathsThatLeaveOrCannotBeWritten) {
  // Refused: empty input, parent steps anywhere, a leading dot segment, absolute and drive paths,
  // and empty segments. Also refused are reserved device names in any case, with an extension or
  // inside a folder; names ending in a dot or space; characters such as <, >, |, : and tab; and
  // bytes that are not valid UTF-8.
  for (const char* path : {"",
                           "../evil.tex",
                           "figures/../../evil.tex",
                           "./main.tex",
                           "/etc/passwd",
                           "\\server\\share.tex",
                           "C:/Windows/x.tex",
                           "c:evil.tex",
                           "figures//x.png",
                           "figures/",
                           "CON",
                           "con.tex",
                           "sub/Aux.bib",
                           "LPT1.txt",
                           "COM9",
                           "name.",
                           "name ",
                           "a<b>.tex",
                           "a|b.tex",
                           "tab\there.tex",
                           "\xff\xfe.tex",
                           "a:b.tex"}) {
    EXPECT_FALSE(check_project_path(path)) << path;
  }
  // A 201-byte name is refused, so the length limit lies below 201 bytes.
  EXPECT_FALSE(check_project_path(std::string(201, 'a')));
}

TEST(ProjectPath, KeysClashAcrossCaseAndNormalization) {
  // Keys ignore case, and paths that differ only in Unicode normalization share a key once
  // checked, so such pairs are found to clash.
  EXPECT_EQ(project_path_key("Figures/Model.PDF"), project_path_key("figures/model.pdf"));
  EXPECT_EQ(project_path_key(*check_project_path("o\u0308.tex")),
            project_path_key(*check_project_path("\u00d6.tex")));
  EXPECT_NE(project_path_key("figures/a.png"), project_path_key("figures/b.png"));
}

TEST(ProjectFile, KindsByExtensionAndSharedBytes) {
  // Extensions match regardless of case, and a name without an extension is not supported.
  EXPECT_TRUE(is_text_file("sections/methods.TEX"));
  EXPECT_TRUE(is_text_file("extra.bib"));
  EXPECT_FALSE(is_text_file("figures/model.pdf"));
  EXPECT_TRUE(is_picture_file("figures/photo.JPEG"));
  EXPECT_FALSE(is_supported_file("tool.exe"));
  EXPECT_FALSE(is_supported_file("Makefile"));
  const ProjectFile a{"f.png", file_bytes("\x89PNG")};
  ProjectFile b = a;
  EXPECT_EQ(a.bytes, b.bytes);  // a copy shares the bytes
  EXPECT_EQ(a, (ProjectFile{"f.png", file_bytes("\x89PNG")}));
  EXPECT_NE(a, (ProjectFile{"f.png", file_bytes("other")}));
  // A default ProjectFile reads as empty content.
  EXPECT_EQ(ProjectFile{}.content(), "");
}

}  // namespace
}  // namespace corvel
