// The pieces of the embedded default station. Each piece is one file, or the secure store's
// folder, that is built whole in a scratch folder and only then moved into place, so that a
// station folder holds whole pieces or none of them.
#pragma once

#include <string>
#include <vector>

enum class StationPieceKind { Text, Program, Database, Store };
enum class StationPieceState { Missing, Whole, Damaged };

struct StationPiece {
    const char* path;  // below the station folder
    StationPieceKind kind;
};

// Every piece, in the order they are laid out.
const std::vector<StationPiece>& Station_Pieces();
// Builds the piece at scratch/path for a station whose folder is top. "" or why not.
std::string Station_BuildPiece(const StationPiece& piece, const std::string& scratch, const std::string& top);
// What is at file, the piece's place; *why says what is wrong with a damaged piece. An empty
// store folder counts as missing.
StationPieceState Station_CheckPiece(const StationPiece& piece, const std::string& file, std::string* why);
