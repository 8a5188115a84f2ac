#pragma once
// Printing the report's text on a printer or into a PDF file.

#include <QString>

class QFont;
class QPrinter;

namespace orvane {

// Prints `text` laid out in `font`, 540 points wide, in blocks of 720 points
// drawn at (50, 50), one block per page. A font given in pixels is taken as
// that many points. A printer with an output file gets a PDF there written as
// writeRegularFile writes: anything but a regular file (also behind a link)
// is refused unopened, and the old file stays unless the whole PDF is in
// place. Returns false with the reason in `error` when the printer cannot be
// painted on or reports an error, or the file is refused or not written.
bool printReportText(QPrinter& printer, const QString& text, const QFont& font, QString* error);

}  // namespace orvane
