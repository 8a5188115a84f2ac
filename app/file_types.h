#pragma once
// The program's file types: built once at start-up, before the application
// object, and looked up by name (the report's save dialog takes its filter
// from "application/rtf").

#include <QString>

struct FileType {
  QString name;
  QString extensions;  // ";"-separated, each with its dot: ".rtf"
  QString macType;
  QString macCreator;
  QString mimeType;
  bool imported = false;
  QString conformsTo;
  QString uti;
};

class FileTypes {
 public:
  // Builds and registers "text", then "application/rtf". Later calls change nothing.
  static void init();

  // The two members; nullptr before init().
  static const FileType* Text();
  static const FileType* ApplicationRtf();

  // A registered type by its name, or nullptr.
  static const FileType* byName(const QString& name);

  // A file-dialog filter for a registered type: "application/rtf (*.rtf)";
  // a type without extensions matches every file ("text (*)"). Empty for an
  // unknown name.
  static QString dialogFilter(const QString& name);
};
