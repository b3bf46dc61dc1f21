/*
 * Named one-byte char constants that drawing code joins with std::string pieces to build frame
 * lines. As inline constexpr variables in a header, every file that includes them shares one
 * definition. The year view's frame uses the horizontal, the vertical and the four corners.
 */
#pragma once
// The code page 437 box-drawing bytes the views draw their frames with.
namespace quilto::glyph {

// DrawFrame repeats this byte 76 times between two corners, so each rule fills columns 2 to 79.
inline constexpr char kDoubleHorizontal = '\xCD';   // ═
inline constexpr char kDoubleVertical = '\xBA';     // ║
inline constexpr char kDoubleTopLeft = '\xC9';      // ╔
inline constexpr char kDoubleTopRight = '\xBB';     // ╗
inline constexpr char kDoubleBottomLeft = '\xC8';   // ╚
inline constexpr char kDoubleBottomRight = '\xBC';  // ╝
inline constexpr char kDoubleTeeLeft = '\xCC';      // ╠
inline constexpr char kDoubleTeeRight = '\xB9';     // ╣
inline constexpr char kSingleTeeLeft = '\xC7';      // ╟
inline constexpr char kSingleTeeRight = '\xB6';     // ╢
inline constexpr char kDownTee = '\xD1';            // ╤
inline constexpr char kUpTee = '\xCF';              // ╧
inline constexpr char kSingleHorizontal = '\xC4';   // ─
inline constexpr char kSingleCross = '\xC5';        // ┼
inline constexpr char kSingleVertical = '\xB3';     // │
inline constexpr char kDoubleCross = '\xCE';        // ╬
inline constexpr char kDoubleUpTee = '\xCA';        // ╩
inline constexpr char kDoubleBarCross = '\xD7';     // ╫ (double vertical, single horizontal)
inline constexpr char kSingleBarCross = '\xD8';     // ╪ (single vertical, double horizontal)

}  // namespace quilto::glyph
