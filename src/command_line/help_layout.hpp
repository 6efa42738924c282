#pragma once
// How both programs lay out --help and the refusal of a wrong command line: within 80
// columns, a usage block, two-column lists, footers reflowed. Plain text only, so that
// the editor, whose command line is four options, takes none of an option parser (or
// of the iostreams one brings) into its start.

#include <string>
#include <string_view>
#include <vector>

namespace areaedit {

inline constexpr int kHelpWidth = 80;

// text wrapped at blanks so that no line passes width columns (a word longer than a
// line stands alone); the first line starts after firstIndent blanks, the others after
// indent. Line breaks in text are kept, each following line indented.
std::string WrapText(std::string_view text, int firstIndent, int indent, int width = kHelpWidth);

// One entry of a help's two-column list: "  name", then its description from column 20
// on (on the next line where the name reaches it).
std::string HelpEntry(const std::string& name, const std::string& description);

// "Usage: " and usage's lines, the later ones aligned under the first; each line ends
// in a line break.
std::string UsageText(std::string_view usage);

// A footer's text laid out anew: each run of lines that start in column 1 is one
// paragraph, wrapped to the width; a line that starts with a blank is a row of a table
// or an example and stays as written, as does an empty line.
std::string Reflowed(std::string_view text);

// The words of text, split at blanks (space, tab, line breaks, form feeds).
std::vector<std::string> WordsOf(std::string_view text);

// What a wrong command line writes to standard error: "areactl: add: missing PATH",
// the usage, and "Try 'areactl add --help' for more information.". command is the
// program's name, followed by the subcommand's where there is one.
std::string CommandLineRefusal(std::string_view command, std::string_view problem,
                               std::string_view usage);

}  // namespace areaedit
