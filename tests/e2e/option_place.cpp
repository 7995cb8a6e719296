// Prints where an option's control stands in the main window, as the
// editor's table places it, for the scripts that point at it:
//   option_place ID     e.g. "option_place TurnTime" prints "416 248 65 21"
// (left, top, width, height). Exit status 2 for an unknown id.
#include <editor/optioncontrols.h>
#include <scheme/catalogue.h>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OPTION_ID\n", argv[0]);
        return 2;
    }
    for (const OptionControl &c : optionControls()) {
        if (std::strcmp(scheme::OptionCatalogue::idName(c.id), argv[1]) == 0) {
            std::printf("%d %d %d %d\n", c.control.left, c.control.top, c.control.width, c.control.height);
            return 0;
        }
    }
    std::fprintf(stderr, "%s: no option %s\n", argv[0], argv[1]);
    return 2;
}
