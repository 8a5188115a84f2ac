#include "app/external_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QStringList>

#include "app/decoded_sound.h"
#include "app/regular_file.h"
#include "app/sound_player.h"

// The build gives the installed data folder of its own prefix; a default here
// would let an installed program look under another prefix unnoticed.
#ifndef ORVANE_DATA_DIR
#error "ORVANE_DATA_DIR (the installed data folder) is not defined"
#endif

// ---------------------------------------------------------------- Sound

namespace {

// Far beyond any short sound; a larger file is not one of ours, nor is a
// file whose samples would grow larger than this once converted.
constexpr qint64 kMaxSoundBytes = 64 << 20;

// The file's bytes are let go before its samples are converted.
std::optional<Pcm> readWav(const QString& path) {
  const std::optional<QByteArray> bytes = readRegularFile(path, kMaxSoundBytes);
  return bytes ? decodeWav(*bytes) : std::nullopt;
}

}  // namespace

Sound::Sound(const QString& path, const QByteArray& samples) : path_(path), samples_(samples) {}

Sound::~Sound() = default;

std::unique_ptr<Sound> Sound::load(const QString& path) {
  const std::optional<Pcm> pcm = readWav(path);
  if (!pcm) return nullptr;
  // Converted here once, not at every play.
  const std::optional<QByteArray> samples = toMixFormat(*pcm, kMaxSoundBytes);
  if (!samples) return nullptr;
  return std::unique_ptr<Sound>(new Sound(path, *samples));
}

void Sound::setVolume(int volume) { volume_ = qBound(0, volume, 100); }

void Sound::Play() {
  ++plays_;
  playSound(samples_, volume_);
}

// ---------------------------------------------------------------- accessors

namespace {

// A sound is plain decoded data (the audio objects live on the audio
// thread), so it is held like any other value.
struct SoundSlot {
  bool loaded = false;
  std::unique_ptr<Sound> sound;
};

SoundSlot clickSlot;
SoundSlot ding2Slot;
std::unique_ptr<QImage> splash;
QString testFolder;

Sound* loadOnce(SoundSlot& slot, const QString& bareName) {
  if (slot.loaded) return slot.sound.get();
  slot.loaded = true;
  slot.sound = Sound::load(externalFilePath(bareName));
  return slot.sound.get();
}

}  // namespace

QString externalFilePath(const QString& bareName) {
  QStringList folders;
  if (!testFolder.isEmpty()) {
    folders << testFolder;
  } else {
    if (QCoreApplication::instance()) folders << QCoreApplication::applicationDirPath();
    folders << QStringLiteral(ORVANE_DATA_DIR);
  }
  for (const QString& folder : folders) {
    const QString path = QDir(folder).filePath(bareName);
    if (QFileInfo::exists(path)) return path;
  }
  return QDir(folders.first()).filePath(bareName);
}

Sound* click() { return loadOnce(clickSlot, QStringLiteral("click.wav")); }
Sound* ding2() { return loadOnce(ding2Slot, QStringLiteral("ding2.wav")); }

namespace {
constexpr qint64 kMaxPictureBytes = 64 << 20;
}  // namespace

const QImage* NewNewSplash() {
  if (!splash) {
    // The file's content decides its format, whatever its name's ending.
    const std::optional<QByteArray> bytes =
        readRegularFile(externalFilePath(QStringLiteral("NewNewSplash.pct")), kMaxPictureBytes);
    QImage picture;
    if (bytes && picture.loadFromData(*bytes) && !picture.isNull())
      splash = std::make_unique<QImage>(std::move(picture));
  }
  return splash.get();
}

void setExternalFilesFolderForTesting(const QString& folder) { testFolder = folder; }

void resetExternalFilesForTesting() {
  clickSlot = SoundSlot();
  ding2Slot = SoundSlot();
  splash.reset();
}
