// A scratch station: drive C: and the share \\srv\share map to folders of a fresh scratch folder.
#pragma once

#include <halvexa/fileutil.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/test_support.h"

class FileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(drive());
        std::filesystem::create_directories(share());
        etc.write("drives.conf", "C: = " + drive() + "\n");
        etc.write("shares.conf", "\\\\srv\\share = " + share() + "\n\\\\srv\\other = " + share() + "\n");
    }
    std::string drive() const { return root.path() + "/c"; }
    std::string share() const { return root.path() + "/share"; }
    // A file below drive C:, by its host path.
    void put(const std::string& rel, const std::string& text = "x") const { root.write("c/" + rel, text); }
    bool exists(const std::string& rel) const { return std::filesystem::exists(drive() + "/" + rel); }

    hxtest::EtcDir etc;
    hxtest::TempDir root;
};
