#include "app/external_files.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSoundEffect>
#include <QStringList>
#include <QUrl>
#include <QtEndian>
#include <cstring>

#include "app/regular_file.h"

#ifndef ORVANE_DATA_DIR
#define ORVANE_DATA_DIR "/usr/local/share/orvane"
#endif

// ---------------------------------------------------------------- Sound

Sound::Sound(const QString& path) : path_(path) {
  // The effect starts decoding at once, so the file is read at the first use only.
  if (QCoreApplication::instance()) {
    effect_ = std::make_unique<QSoundEffect>();
    effect_->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
  }
}

Sound::~Sound() = default;

void Sound::setVolume(int volume) {
  volume_ = qBound(0, volume, 100);
  if (effect_) effect_->setVolume(float(volume_ / 100.0));
}

void Sound::Play() {
  ++plays_;
  if (effect_) effect_->play();
}

namespace {

// Far beyond any short sound; a larger file is not one of ours.
constexpr qint64 kMaxSoundBytes = 64 << 20;

quint32 le32(const char* p) { return qFromLittleEndian<quint32>(p); }
quint16 le16(const char* p) { return qFromLittleEndian<quint16>(p); }

}  // namespace

bool Sound::isPlayableWav(const QString& path) {
  const std::optional<QByteArray> bytes = readRegularFile(path, kMaxSoundBytes);
  if (!bytes) return false;
  QBuffer f;
  f.setData(*bytes);
  f.open(QIODevice::ReadOnly);
  char riff[12];
  if (f.read(riff, 12) != 12 || memcmp(riff, "RIFF", 4) != 0 || memcmp(riff + 8, "WAVE", 4) != 0)
    return false;
  quint16 blockAlign = 0;
  bool haveFormat = false;
  // Walk the chunks: a PCM "fmt " chunk must come before a "data" chunk
  // that holds at least one whole sample frame and is all there.
  char head[8];
  while (f.read(head, 8) == 8) {
    const quint32 size = le32(head + 4);
    const qint64 body = f.pos();
    if (memcmp(head, "fmt ", 4) == 0) {
      if (size < 16) return false;
      char fmt[16];
      if (f.read(fmt, 16) != 16) return false;
      const quint16 format = le16(fmt);
      const quint16 channels = le16(fmt + 2);
      const quint32 rate = le32(fmt + 4);
      blockAlign = le16(fmt + 12);
      const quint16 bits = le16(fmt + 14);
      const bool pcm = format == 1 || format == 0xFFFE;
      const bool bitsOk = bits == 8 || bits == 16 || bits == 24 || bits == 32;
      if (!pcm || channels == 0 || channels > 8 || rate == 0 || !bitsOk ||
          blockAlign != channels * (bits / 8))
        return false;
      haveFormat = true;
    } else if (memcmp(head, "data", 4) == 0) {
      return haveFormat && size >= blockAlign && f.size() - body >= qint64(size);
    }
    if (!f.seek(body + size + (size & 1))) return false;  // chunks are padded to even sizes
  }
  return false;
}

// ---------------------------------------------------------------- accessors

namespace {

// The held sounds are deliberately not destroyed with the program's statics:
// an audio object torn down after the application object's end (or during
// exit() while it still runs) can block forever. They go with the application
// object instead, through a post routine.
struct SoundSlot {
  bool loaded = false;
  Sound* sound = nullptr;
};

SoundSlot clickSlot;
SoundSlot ding2Slot;
std::unique_ptr<QImage> splash;
QString testFolder;
bool cleanupRegistered = false;

void clear(SoundSlot& slot) {
  delete slot.sound;
  slot = SoundSlot();
}

void releaseSounds() {
  clear(clickSlot);
  clear(ding2Slot);
  cleanupRegistered = false;
}

Sound* loadOnce(SoundSlot& slot, const QString& bareName) {
  if (slot.loaded) return slot.sound;
  slot.loaded = true;
  const QString path = externalFilePath(bareName);
  if (Sound::isPlayableWav(path)) {
    slot.sound = new Sound(path);
    if (!cleanupRegistered && QCoreApplication::instance()) {
      qAddPostRoutine(releaseSounds);
      cleanupRegistered = true;
    }
  }
  return slot.sound;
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
  clear(clickSlot);
  clear(ding2Slot);
  splash.reset();
}
