#pragma once
// The sound and picture files that ship beside the program. Each is loaded by
// bare name at its first use and then held for the run: a sound whose first
// load fails stays missing, while the picture is tried again until it loads.

#include <QByteArray>
#include <QString>
#include <memory>

class QImage;

class Sound {
 public:
  // The sound of a PCM WAV file whose sample data (at least one frame) is
  // all there, else nullptr; nullptr too when its samples, converted to the
  // mix format, would take more than the 64 MB a sound file may have.
  static std::unique_ptr<Sound> load(const QString& path);
  ~Sound();
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  // Volume 0..100 (clamped); played at volume / 100.
  void setVolume(int volume);
  int volume() const { return volume_; }
  // Plays the sound once, off the GUI thread: returns at once, and is silent
  // where there is no audio server.
  void Play();

  QString path() const { return path_; }
  // How often Play() was called (tests observe plays through it).
  int playCount() const { return plays_; }

 private:
  Sound(const QString& path, const QByteArray& samples);

  QString path_;
  QByteArray samples_;  // in the mix format, shared by every play
  int volume_ = 100;
  int plays_ = 0;
};

// The click sound "click.wav" and the stage bell "ding2.wav": the result of
// the first load, also when that gave nothing (nullptr).
Sound* click();
Sound* ding2();

// The splash picture "NewNewSplash.pct": nullptr until a load succeeds; every
// call before that tries the file again.
const QImage* NewNewSplash();

// Where a bare file name is looked up: beside the executable, then in the
// installed data folder. Returns the first existing path, else the first candidate.
QString externalFilePath(const QString& bareName);

// Tests only: look bare names up in `folder` alone (empty restores the normal
// search), and forget everything held so the next access loads afresh.
void setExternalFilesFolderForTesting(const QString& folder);
void resetExternalFilesForTesting();
