#pragma once
// What the daily planner and the weekly schedule share: the framed hour form, the typed cells
// drawn over it and over its print image (prog.ScreenLines), the sheet file of one line per cell,
// printing, and the wait and edit steps. The two views differ only in the inside of the form's
// lines, their file, their error tag and where they go when left.
#include <cstddef>
#include <string>
#include <vector>

#include "console/box_glyphs.h"
#include "console/input.h"
#include "program/next.h"
#include "program/program.h"
#include "program/trap.h"
#include "store/hour_sheet.h"

namespace quilto {

// Width of the inside of the form's frame: columns 10 to 78.
inline constexpr int kSheetInnerWidth = 69;

// The parts in which the two forms differ: each inner text is the 69 columns between the
// frame's left border (column 9) and its right border (column 79).
struct SheetFormParts {
  std::string heading;       // line 1, padded with blanks to 79 columns
  std::string top_inner;     // line 2, the box top
  std::string head_inner;    // line 3, the title or the day names
  std::string grid_inner;    // line 4, where the hour column joins the box
  std::string blank_inner;   // hour and half lines
  std::string rule_inner;    // separator lines
  std::string bottom_inner;  // the bottom line
};

// Form lines 1..49 (50-row screen) or 1..40 (other heights); element 0 is unused.
// Labels are PlannerHourLabels 1..18.
std::vector<std::string> BuildSheetForm(const Program& prog, const SheetFormParts& parts);

// The screen row a form line (or print-image line) is shown on, and back; the form starts one
// row lower on screens shorter than 50 rows.
int SheetFormRow(const Program& prog, int line);
int SheetFormLine(const Program& prog, int row);

// Sets the text screen for the form, clears it, puts the form lines into prog.ScreenLines
// (which is recreated, 0..50, all empty first) and writes them, then writes every typed cell of
// rows 1..SheetBottomRow over the screen and over the print image. Cells whose row has no form
// line (row 1 on the 43-row screen) are shown on the screen only. Leaves FrameColor on BackColor.
void DrawSheetForm(Program& prog, const std::vector<std::string>& form, const Sheet& cells);

// Day and week files (store/hour_sheet.h) are written for the screen they were made on.
// Opened on the other height, a file keeps its rows: those the screen cannot show are kept, not
// shown, and written back unchanged.
// A sheet big enough for either height: rows 0..50, columns 0..79, all "".
Sheet MakeViewSheet(Program& prog);

// Reads `name` as file 1, then closes it, and puts its cells on the screen's rows: a file of the
// other height by hour band (SheetRowOnHeight), so each text stays beside its own hour. Returns
// the file as read. Throws QuiltoError (53 missing, 62 when the count fits neither height).
HourSheet ReadSheetFile(Program& prog, const std::string& name, Sheet& cells);

// Rewrites `name` (as file 1) at the height of `file`, the file as read: the rows this screen
// cannot show stay as they were, the others take the screen's cells. Only when text was typed
// on a row the file's height has none of does the file take the screen's height. Deletes the file
// when every cell is "". Throws QuiltoError; a failed write leaves the previous file whole.
void SaveSheetFile(Program& prog, const std::string& name, const Sheet& cells,
                   const HourSheet& file);

// Sends print-image lines 1..ScreenRows, each with CR LF, then a form feed line.
void PrintScreenLines(Program& prog);

enum class SheetCommand { kPrint, kEdit, kLeave };

// The wait step: shows the pointer, waits for a key or click and says what it asks for.
// click_row and click_col are the caller's pointer variables; they keep their value across
// waits and are only written while a pointer driver is present.
SheetCommand WaitSheetCommand(Program& prog, int& click_row, int& click_col);

// Edits the sheet rectangle with the grid editor in sheet mode.
void EditSheet(Program& prog, Sheet& cells);

// What makes one of the two views: its error tag (set at every start, before the file is
// read), its file, the trap's answer that means "draw without the file", its drawing step and
// where it goes when left.
struct SheetViewSteps {
  TrapTag error_tag;
  std::string file_name;
  Resume draw_without_file;
  void (*draw)(Program& prog, const Sheet& cells);
  Next (*leave)(Program& prog);
};

// The lifecycle both views share: Start (fresh sheet and print image, the tag), read the file,
// draw, wait, then print, or edit and save (every edit, changed or not), and start again; or
// leave. A missing file comes back from the trap as draw_without_file and the view is drawn
// empty; any other failure has had the trap's message and ends the view where the trap says.
// A failed save is always reported with the general message and ends the view.
// at_draw enters at the drawing step with an empty sheet.
Next RunSheetView(Program& prog, bool at_draw, const SheetViewSteps& steps);

}  // namespace quilto
