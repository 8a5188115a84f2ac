#pragma once
// Printing the report's text on a printer or into a PDF file.

#include <QString>

class QFont;
class QPrinter;

namespace orvane {

// Prints `text` laid out in `font` in blocks of 540 x 720 points drawn at
// (50, 50) of the printable area, one block per page. A font given in pixels
// is taken as that many points. On a printable area too small for that block
// the block ends at the area's right and bottom edges, and words wider than it
// wrap anywhere, so every line is printed whole on some page.
//
// The printer's choices are honoured: its page size, orientation and margins,
// the page range (pages past the report's end are left out), the page order,
// the number of copies and their collation. Copies are painted one after
// another unless the printer's own engine makes them (a print server does);
// a PDF file always holds them all.
//
// A printer with an output file gets a PDF there written as writeRegularFile
// writes: anything but a regular file (also behind a link) is refused
// unopened, and the old file stays unless the whole PDF is in place. Returns
// false with the reason in `error`, and prints nothing, when the page cannot
// hold a line of the text whole or the page range holds none of its pages;
// returns false with the reason when the printer cannot be painted on or
// reports an error, or the file is refused or not written.
bool printReportText(QPrinter& printer, const QString& text, const QFont& font, QString* error);

}  // namespace orvane
