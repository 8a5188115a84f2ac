#pragma once
// Sounds are played on a thread of their own that owns every audio object,
// mixed into one stream kept open while sounds come. The GUI thread only
// posts a play request and never waits: an audio server that hangs can delay
// or drop a sound, never a step.

#include <QByteArray>

// Asks the audio thread to play `samples`, in the mix format (see
// decoded_sound.h), at `volume` percent; returns at once. The samples are
// shared with the caller, never copied. With a working audio server every
// sound is played, in the order asked for (see sound_mixer.h). While the
// thread is stuck (a hung audio server, requests waiting a second untaken)
// it is dropped.
void playSound(const QByteArray& samples, int volume);

// Ends the audio thread, waiting at most `timeoutMs`. False when the thread
// is stuck inside the audio system: it cannot be ended then, and the process
// must leave without tearing down what that thread still uses.
bool stopSounds(int timeoutMs);
