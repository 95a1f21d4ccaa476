// The installed tree: cmake --install into a fresh prefix, then the show and the tool run from it, its files checked.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "common/console.h"
#include "install/install_run.h"
#include "support/paths.h"

namespace vexil::testing {
namespace {

namespace fs = std::filesystem;

// One install per test process, into a prefix of its own.
const std::string& installed_prefix() {
  // The static is filled by the first caller and reused by later tests in the same process. A
  // failed install still sets it, so the failure is reported here once and the other tests run
  // against whatever was copied.
  static std::string prefix;
  if (prefix.empty()) {
    std::string dir = make_temp_dir("prefix");
    // cmake --install copies what has already been built and compiles nothing, so the build tree
    // must be complete before these tests run.
    Ran r = run_captured({"cmake", "--install", build_dir(), "--prefix", dir}, "", {}, 120);
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    prefix = dir;
  }
  return prefix;
}

// Neither a pack named in the environment nor one installed on the machine
// may stand in for the prefix's own.
const std::vector<std::string> CLEAN_ENV = {"VEXIL_DATA=", "XDG_DATA_DIRS=/nonexistent-vexil-xdg"};

// The line ends are CRLF because run_captured reads the output back in binary and the comparison
// is byte for byte.
std::string closing_lines() {
  return std::string(title_line()) + "\r\n\r\n> " + version_text() + "\r\n> please read vexil.nfo\r\n" +
         contact_line() + "\r\n";
}

// The size check comes first: with a tail longer than s the unsigned subtraction would wrap and
// compare would throw.
bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(InstallTree, HoldsTheProgramsPackDesktopEntryIconsMetadataManualsAndDocs) {
  const std::string& p = installed_prefix();
  for (const char* file :
       {"bin/vexil", "bin/vexil-assets", "share/vexil/groove.xm", "share/vexil/images/cyberpnk.gif",
        "share/applications/vexil.desktop", "share/metainfo/org.example.vexil.metainfo.xml",
        "share/man/man6/vexil.6", "share/man/man1/vexil-assets.1", "share/doc/vexil/README.md",
        "share/doc/vexil/fidelity.md", "share/doc/vexil/LICENSE", "share/doc/vexil/CHANGELOG.md"})
    EXPECT_TRUE(fs::is_regular_file(p + "/" + file)) << file;
  int icons = 0;
  // The iterator throws when the folder is absent, which fails the test before the count below is
  // reached.
  for (const auto& size : fs::directory_iterator(p + "/share/icons/hicolor")) {
    EXPECT_TRUE(fs::is_regular_file(size.path() / "apps/vexil.png")) << size.path();
    ++icons;
  }
  // The floor keeps an empty icon folder from passing, since the loop would then check nothing.
  EXPECT_GE(icons, 4);
  // Only what the asset tool writes goes with the pack, nothing a run left there.
  EXPECT_FALSE(fs::exists(p + "/share/vexil/qvrender.log"));
  EXPECT_FALSE(fs::exists(p + "/share/vexil/.built"));
}

TEST(InstallTree, TheInstalledShowFindsItsPackFromAnotherFolderAndPlaysToTheClosingLines) {
  const std::string& p = installed_prefix();
  std::string elsewhere = make_temp_dir("elsewhere");
  // -scene 14 runs scenes 1 to 13 unseen on the virtual clock, then the last.
  Ran r = run_captured({p + "/bin/vexil", "-headless", "-scene", "14"}, elsewhere, CLEAN_ENV, 600);
  // A run killed at the 600 second limit also has code -1, so this check comes first to name the
  // real cause.
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find(" . loading music...ok\r\n"), std::string::npos) << r.out;
  EXPECT_TRUE(ends_with(r.out, closing_lines())) << r.out;
  EXPECT_EQ(r.err.find("no data pack"), std::string::npos) << r.err;
}

TEST(InstallTree, TheInstalledToolReadsAnInstalledPictureAsTheBuildsOwn) {
  const std::string& p = installed_prefix();
  std::string elsewhere = make_temp_dir("elsewhere");
  Ran installed = run_captured({p + "/bin/vexil-assets", "info", p + "/share/vexil/images/gorb2.gif"}, elsewhere);
  Ran built = run_captured({build_dir() + "/vexil-assets", "info", pack_dir() + "/images/gorb2.gif"}, elsewhere);
  EXPECT_EQ(installed.code, 0) << installed.err;
  // Without this, two runs that both printed nothing would compare equal below.
  ASSERT_NE(installed.out.find("GIF"), std::string::npos) << installed.out;
  // The same report but for the file name on its first line.
  auto body = [](const std::string& s) { return s.substr(s.find('\n') == std::string::npos ? 0 : s.find('\n')); };
  // Each body starts at the first newline, so the differing paths before it drop out; output with
  // no newline is compared whole.
  EXPECT_EQ(body(installed.out), body(built.out));
}

TEST(InstallTree, NoInstalledTextFileNamesTheBuildTree) {
  const std::string& p = installed_prefix();
  std::string build = fs::canonical(build_dir()).string();
  int checked = 0;
  for (const auto& entry : fs::recursive_directory_iterator(p)) {
    if (!entry.is_regular_file()) continue;
    std::string ext = entry.path().extension().string();
    // These formats are skipped by extension; programs have none and are recognised by their first
    // bytes below.
    if (ext == ".gif" || ext == ".png" || ext == ".xm" || ext == ".tbl" || ext == ".qvr") continue;
    std::string bytes = slurp(entry.path().string());
    // The literal is in two pieces because a hex escape takes every hex digit after it, and E is
    // one. A file shorter than four bytes just compares unequal.
    if (bytes.compare(0, 4, "\x7f" "ELF") == 0) continue;  // debug builds name their sources
    EXPECT_EQ(bytes.find(build), std::string::npos) << entry.path();
    ++checked;
  }
  // Guards against a pass where the filters above skipped nearly everything.
  EXPECT_GE(checked, 8);
}

TEST(InstallTree, DesktopEntryMetadataAndManualsPassTheirValidators) {
  const std::string& p = installed_prefix();
  // A validator that is not installed makes the child exit with 127, so the test fails rather than
  // skips.
  Ran desktop = run_captured({"desktop-file-validate", p + "/share/applications/vexil.desktop"});
  EXPECT_EQ(desktop.code, 0) << desktop.out << desktop.err;
  Ran meta = run_captured({"appstreamcli", "validate", "--no-net", p + "/share/metainfo/org.example.vexil.metainfo.xml"});
  EXPECT_EQ(meta.code, 0) << meta.out << meta.err;
  EXPECT_EQ(meta.out.find("E: "), std::string::npos) << meta.out;
  for (const char* page : {"share/man/man6/vexil.6", "share/man/man1/vexil-assets.1"}) {
    Ran man = run_captured({"man", "--warnings", "-l", "-Tutf8", p + "/" + page}, "", {"MANWIDTH=80"});
    EXPECT_EQ(man.code, 0) << page << man.err;
    // man can print formatting warnings and still exit with 0, so its error output has to be empty
    // as well.
    EXPECT_EQ(man.err, "") << page;
    EXPECT_GT(man.out.size(), 500u) << page;
  }
}

// The tag lines (.TP then one line) of a manual's section, as plain text:
// ".BI \-data " DIR"" reads "-data DIR".
std::set<std::string> manual_entries(const std::string& roff, const std::string& section) {
  // A set, so the order of entries and repeats in the manual do not matter to the comparison.
  std::set<std::string> entries;
  std::istringstream in(roff);
  std::string line;
  bool inside = false, tag_next = false;
  while (std::getline(in, line)) {
    if (line.rfind(".SH", 0) == 0) {
      // The heading must match the whole line; any other .SH line ends the section.
      inside = line == ".SH " + section;
      continue;
    }
    if (!inside) continue;
    if (line == ".TP") {
      tag_next = true;
      continue;
    }
    // Only the line straight after .TP is a tag; the description lines that follow it are passed
    // over here.
    if (!tag_next) continue;
    tag_next = false;
    std::string text;
    // Skips the macro name and its space: 4 characters for .BI, 3 for .B, none for a plain line.
    size_t start = line.rfind(".BI ", 0) == 0 ? 4 : line.rfind(".B ", 0) == 0 ? 3 : 0;
    for (size_t i = start; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == 'f') {
        // Steps from the backslash to the font letter, and the loop's own increment passes it, so
        // "\fBSpace\fR" gives "Space". This relies on one-letter font names.
        i += 2;  // a font change
        continue;
      }
      // Dropping only the backslash turns "\-" into "-".
      if (line[i] == '\\' || line[i] == '"') continue;
      // Skips leading blanks and joins runs of them: in the .BI example the blank before the quote
      // is kept and the one inside it dropped, leaving one space.
      if (line[i] == ' ' && (text.empty() || text.back() == ' ')) continue;
      text += line[i];
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    entries.insert(text);
  }
  return entries;
}

TEST(InstallTree, TheShowsManualListsExactlyTheOptionsAndKeysOfItsHelpScreen) {
  const std::string& p = installed_prefix();
  Ran help = run_captured({p + "/bin/vexil", "--help"}, "", CLEAN_ENV);
  ASSERT_EQ(help.code, 0);
  // " . -data DIR  : read ..." gives "-data DIR", and the window's keys
  // " . Space, P   : pause ..." give "Space, P".
  std::set<std::string> from_help, keys_from_help;
  std::istringstream in(help.out);
  std::string line;
  while (std::getline(in, line)) {
    // The prefix holds no colon, so a line that passes has its colon at index 3 or later; the
    // length below cannot go negative and line[3] exists.
    if (line.rfind(" . ", 0) != 0 || line.find(':') == std::string::npos) continue;
    // In " . -data DIR  : read" the colon is at index 14, so 11 characters are taken from index 3.
    // Reading them word by word then drops the padding before the colon.
    std::istringstream words(line.substr(3, line.find(':') - 3));
    std::string word, entry;
    while (words >> word) entry += (entry.empty() ? "" : " ") + word;
    (line[3] == '-' ? from_help : keys_from_help).insert(entry);
  }
  // The two floors catch a help screen whose layout no longer fits the parsing, which could
  // otherwise leave empty sets to compare.
  ASSERT_GE(from_help.size(), 10u) << help.out;
  ASSERT_GE(keys_from_help.size(), 3u) << help.out;
  const std::string manual = slurp(p + "/share/man/man6/vexil.6");
  // Equality works both ways: an option found only in the manual fails just as one found only in
  // the help does.
  EXPECT_EQ(manual_entries(manual, "OPTIONS"), from_help);
  EXPECT_EQ(manual_entries(manual, "KEYS"), keys_from_help);
}

TEST(InstallTree, TheToolsManualListsExactlyTheCommandsOfItsHelp) {
  const std::string& p = installed_prefix();
  Ran help = run_captured({p + "/bin/vexil-assets", "--help"});
  ASSERT_EQ(help.code, 0);
  // "  vexil-assets build DIR          write ..." gives "build DIR".
  std::set<std::string> from_help;
  const std::string prefix = "  vexil-assets ";
  std::istringstream in(help.out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(prefix, 0) != 0) continue;
    std::string rest = line.substr(prefix.size());
    // The first double space ends the command, so single spaces within it survive. With no double
    // space, find gives npos and the whole rest is taken.
    from_help.insert(rest.substr(0, rest.find("  ")));
  }
  ASSERT_GE(from_help.size(), 5u) << help.out;
  EXPECT_EQ(manual_entries(slurp(p + "/share/man/man1/vexil-assets.1"), "COMMANDS"), from_help);
}

}  // namespace
}  // namespace vexil::testing
