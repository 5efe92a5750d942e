#pragma once

/// The keys of the program's settings store, and what is used when one is absent.
namespace SettingsKey
{
inline constexpr char PosX[] = "posX";
inline constexpr char PosY[] = "posY";
inline constexpr char DimX[] = "dimX";
inline constexpr char DimY[] = "dimY";
/// 1: the window's geometry is stored when it closes; any other value: not.
inline constexpr char SavePrefsOnExit[] = "savePrefsOnExit";
/// The editor's zoom, in points added to every font size; 0 when absent.
inline constexpr char EditorZoom[] = "editorZoom";
/// 0: long lines run on, with a sideways scroll bar; any other value or
/// absent: they wrap at words.
inline constexpr char WordWrap[] = "wordWrap";
/// The fonts chosen for the editor and the tree, as the toolkit describes a
/// font; absent or empty: the desktop's.
inline constexpr char EditorFont[] = "editorFont";
inline constexpr char TreeFont[] = "treeFont";
/// 1: Markdown in notes is shown in colours; any other value or absent: plain.
inline constexpr char MarkdownColours[] = "markdownColours";
} // namespace SettingsKey

/// The main window's geometry on a first start.
namespace DefaultGeometry
{
inline constexpr int X = 100;
inline constexpr int Y = 50;
inline constexpr int Width = 500;
inline constexpr int Height = 400;
} // namespace DefaultGeometry
