// Build-time tool of the browser build: draws the game's art with cairo, as the game does at its
// start, and writes it as one file the browser build reads instead of drawing it, plus the page's
// icons. Usage: tilewise_art_bake ASSETS_DIR OUT_FILE ICON_DIR
#include <filesystem>
#include <iostream>

#include "game/art/AppIcon.h"
#include "game/art/BakedArt.h"
#include "game/art/NoticeArt.h"
#include "game/core/Data/GameDataFiles.h"
#include "game/scenes/MainGameScene.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: tilewise_art_bake ASSETS_DIR OUT_FILE ICON_DIR\n";
        return 2;
    }
    using namespace KeloPuzzle;
    GameDataFiles data;
    try {
        data = LoadGameDataFiles(argv[1]);
    } catch (const DataError& e) {
        std::cerr << "tilewise_art_bake: " << e.what() << "\n";
        return 2;
    }
    // The settings MainGameScene draws with.
    ArtSettings settings;
    settings.CellWorldSize = MainGameLayout::CELL_WORLD;
    settings.BoardWidth = data.Board.width;
    settings.BoardHeight = data.Board.height;
    BakedArt art;
    art.Game = BuildGameArt(settings);
    art.Loading = BuildLoadingArt(true);
    for (const auto& [key, text] : data.Strings.notices) {
        art.NoticeCards[text] = DrawNoticeCard(text);
    }
    std::string error;
    if (!WriteBakedArt(art, argv[2], error)) {
        std::cerr << "tilewise_art_bake: " << error << "\n";
        return 1;
    }
    const std::filesystem::path icons = argv[3];
    std::error_code ec;
    std::filesystem::create_directories(icons, ec);
    for (int size : {192, 512}) {
        const auto file = icons / ("icon-" + std::to_string(size) + ".png");
        if (!WriteAppIconPng(size, file)) {
            std::cerr << "tilewise_art_bake: cannot write " << file.string() << "\n";
            return 1;
        }
    }
    return 0;
}
