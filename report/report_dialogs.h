#pragma once
// The dialogs the output window shows to choose a printer or a file. They
// list files by name and metadata only, never reading a file to list it.

#include <QString>

class QPrinter;
class QWidget;

namespace orvane {

// The printer dialog for `printer`; false when the operator cancels. It
// offers only what printing honours. A file path typed into it is made
// absolute once, under the home folder as Qt writes it, and that one path is
// checked, asked about and printed to.
bool showPrinterDialog(QPrinter& printer);

// The save dialog offering `filter` and `defaultName` in the working folder,
// asking before it replaces a file; the chosen path, or the empty text when
// the operator cancels.
QString showSaveDialog(QWidget* parent, const QString& filter, const QString& defaultName);

}  // namespace orvane
