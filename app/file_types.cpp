/*
 * Keeps the program's file types in one list owned for the whole run and finds them by name.
 * init() registers "text" and "application/rtf" once; byName() scans the list, and dialogFilter()
 * builds a file-dialog filter from a found type's extensions.
 */
#include "app/file_types.h"

#include <QStringList>
#include <memory>
#include <vector>

namespace {

// The registry keeps every type for the whole run; pointers handed out stay valid.
std::vector<std::unique_ptr<FileType>>& registry() {
  // A function-local static is built at its first call, so registering works whenever init() runs.
  static std::vector<std::unique_ptr<FileType>> types;
  return types;
}
// textType also guards init(): once set, both types are registered.
const FileType* textType = nullptr;
const FileType* rtfType = nullptr;

// Makes a type, sets its attributes in the framework's order, then registers it.
const FileType* registerType(const char* name, const char* extensions, const char* macType,
                             const char* macCreator) {
  auto type = std::make_unique<FileType>();
  type->name = QString::fromUtf8(name);
  type->extensions = QString::fromUtf8(extensions);
  type->macType = QString::fromUtf8(macType);
  type->macCreator = QString::fromUtf8(macCreator);
  type->mimeType = QString();
  type->imported = true;
  type->conformsTo = QString();
  registry().push_back(std::move(type));
  return registry().back().get();
}

}  // namespace

void FileTypes::init() {
  if (textType) return;
  textType = registerType("text", "", "TEXT", "R*ch");
  rtfType = registerType("application/rtf", ".rtf", "TEXT", "MSWD");
}

const FileType* FileTypes::Text() { return textType; }
const FileType* FileTypes::ApplicationRtf() { return rtfType; }

const FileType* FileTypes::byName(const QString& name) {
  // A linear scan; the first registered type with the name wins.
  for (const auto& type : registry())
    if (type->name == name) return type.get();
  return nullptr;
}

QString FileTypes::dialogFilter(const QString& name) {
  const FileType* type = byName(name);
  if (!type) return QString();
  QStringList patterns;
  // Each piece is trimmed and prefixed, so ".a; .b" gives "*.a *.b"; an empty list leaves no
  // pattern and falls back to "*".
  for (const QString& ext : type->extensions.split(u';', Qt::SkipEmptyParts))
    patterns << QLatin1Char('*') + ext.trimmed();
  if (patterns.isEmpty()) patterns << QStringLiteral("*");
  return type->name + QStringLiteral(" (") + patterns.join(u' ') + QLatin1Char(')');
}
