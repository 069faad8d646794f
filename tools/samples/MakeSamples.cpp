// Writes the sample reports of both generations into a folder: make_samples [folder]
#include "report/ReportSamples.h"
#include "vcl/SysUtils.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    String folder = argc > 1 ? argv[1] : ".";
    try {
        if (!DirectoryExists(folder) && !ForceDirectories(folder)) {
            std::fprintf(stderr, "make_samples: cannot create the folder %s\n", folder.c_str());
            return 1;
        }
        for (const String& file : ReportSamples::WriteAll(folder)) std::printf("%s\n", file.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_samples: %s\n", e.what());
        return 1;
    }
    return 0;
}
