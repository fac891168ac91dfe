#pragma once
// Sound devices, levels and the dial-pad tone player of the engine.
//
// The machine's devices come from a catalogue: by default the sound card
// through PortAudio; a host or a test may install its own (file or null
// devices). The chosen capture and playback indices are used whenever a
// media core opens its sound device: the user agent at set-up and the
// tone player when it opens its sound port.

#include <functional>
#include <memory>
#include <vector>

#include "sipengine/media/SoundDevice.h"

namespace lumoro {

struct SoundDeviceCatalog {
    std::function<std::vector<media::SoundDeviceInfo>()> list;
    // Capture index -1 and playback index -2 (or any negative) mean the default device.
    std::function<std::unique_ptr<media::SoundDevice>(int capture, int playback)> open;
};
// An empty catalogue brings back the built-in one.
void engine_set_sound_device_catalog(SoundDeviceCatalog catalog);
// A device for the chosen indices, from the installed catalogue.
std::unique_ptr<media::SoundDevice> engine_open_sound_device();

// Tone player: its own media core, usable before set-up.
int inittoneplayer(int count, const char* folder, const char* const* names);
int reinittoneplayer();
int destroytoneplayer();
int playtone(const char* name);
int playfile(const char* path);

// Levels and mute on the user agent's bridge.
int adjustspeakerlevel(float level);
int adjustmiclevel(float level);
int mute_all_by_conf();
int unmute_all_by_conf();

// Device lists (at most 10 sound devices).
int getMicCount();
int getSndDeviceCount();
const char* getMicName(int index);
const char* getSndDeviceName(int index);
void setMicAndPlaybackDevice(int micIndex, int playbackIndex);
int getAudioDeviceCount();
int getAudioDeviceInfo(int index, int* inputCount, int* outputCount, char* name);
int setAudioDevIndex(int captureIndex, int playbackIndex);
// Chooses the machine's built-in microphone and speaker when it names them.
int set_default_snd_device();

// Cameras (V4L2 and the virtual ones of the setting "VideoVirtualCameras",
// at most 64) and the local preview; Cameras.cpp.
int getCameraCount();
const char* getCameraName(int index);
int VideoCaptureDeviceId(const char* name);
int VideoRendererDeviceId(const char* name);
int show_vid_device_preview(int on, int captureDeviceId, int callId);

}  // namespace lumoro
