// Writes a sample data tree into the given application directory, unless one is there already.
#include "testkit/Fixture.h"

#include <filesystem>
#include <iostream>

// Exits with 2 for wrong arguments, 1 when writing fails, and 0 when the tree was written or one
// was already there.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: vedator-sample-tree APPDIR\n";
        return 2;
    }
    const std::filesystem::path appDir = argv[1];
    const testkit::TreeWriter tree(appDir);
    // Either directory is enough to stop, so a partly written tree is not completed by running the
    // tool again.
    if (std::filesystem::exists(tree.ResultsDir()) || std::filesystem::exists(tree.ReferenceDir())) {
        std::cout << "a data tree is already in " << appDir << ", left as it is\n";
        return 0;
    }
    try {
        testkit::WriteSampleTree(appDir);
    } catch (const std::exception& error) {
        std::cerr << "vedator-sample-tree: " << error.what() << '\n';
        return 1;
    }
    std::cout << "sample data tree written to " << appDir << '\n';
    return 0;
}
