// Build-time tool: writes the game's icon in the hicolor theme's sizes,
// <out>/<N>x<N>/apps/<name>.png for every size N given.
#include <charconv>
#include <filesystem>
#include <iostream>
#include <string>

#include "game/art/AppIcon.h"

// Sizes are taken in argument order, each checked just before its icon is written, so a bad one
// returns 2 but leaves the earlier icons on disk: "48 9" writes the 48 icon, then stops at 9.
int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: tilewise_icon OUT_DIR ICON_NAME SIZE...\n";
        return 2;
    }
    const std::filesystem::path out = argv[1];
    const std::string name = argv[2];
    for (int i = 3; i < argc; ++i) {
        const std::string text = argv[i];
        int size = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), size);
        // from_chars stops at the first non-digit without an error, so only the end comparison
        // refuses "48px"; a number too big for int sets ec.
        if (ec != std::errc{} || end != text.data() + text.size() || size < 16 || size > 1024) {
            std::cerr << "tilewise_icon: not a size from 16 to 1024: " << text << "\n";
            return 2;
        }
        const std::string square = text + "x" + text;
        const std::filesystem::path dir = out / square / "apps";
        std::error_code error;
        // Returns false for a folder that already exists, so failure is read from the error code
        // instead.
        std::filesystem::create_directories(dir, error);
        if (error || !KeloPuzzle::WriteAppIconPng(size, dir / (name + ".png"))) {
            std::cerr << "tilewise_icon: cannot write " << (dir / (name + ".png")).string() << "\n";
            return 1;
        }
    }
    return 0;
}
