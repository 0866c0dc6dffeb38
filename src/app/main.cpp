#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/Program.h"
#include "app/LaunchOptions.h"
#include "platform/Console.h"
#include "platform/HugePages.h"
#include "platform/IsolatedRun.h"

int main(int argc, char** argv) {
    // Started again as the child of a trial (where the system cannot fork).
    if (const std::optional<int> childExit = runIsolatedWorkIfAsked(argc, argv)) return *childExit;
    keepStandardStreamsOpen();
    const LaunchOptions options = LaunchOptions::parse(std::vector<std::string>(argv + 1, argv + argc));
    switch (options.action) {
        case LaunchOptions::Action::Help:
            printUsage(std::cout);
            return 0;
        case LaunchOptions::Action::ListOptions:
            printOptionTable(std::cout);
            return 0;
        case LaunchOptions::Action::Version:
            std::cout << "moatlight " << MOATLIGHT_VERSION << "\n";
            return 0;
        case LaunchOptions::Action::Invalid:
            // The mistake and where to read more: the whole help would scroll it away.
            std::cerr << "moatlight: " << options.error << "\nsee moatlight --help\n";
            return 2;
        case LaunchOptions::Action::Run:
            break;
    }
    restartWithHugePages(argv);
    return runProgram(options);
}
