// The game's fixed sound and music names, and the one door through which the quiz stage plays
// its effect sounds.
#pragma once

#include <functional>
#include <string>

namespace K7v::Yolkara {

class YkBase {
public:
    static inline const std::string LobbyBGMName = "Casual Game Music 01";
    static inline const std::string InGameBGMName = "Casual Game Music 03";
    static inline const std::string AnswerSoundFileName = "CorrectAnswer2";
    static inline const std::string ButtonClickSoundFileName = "ButtonClick";
    static inline const std::string ItemClickSoundFileName = "ItemClick";
    static inline const std::string ReverseBlockSoundFileName = "ReverseBlock";
    static inline const std::string WrongBlockSoundFileName = "WrongBlock";
    static inline const std::string StartSoundFileName = "Start";
    static inline const std::string CountDownSoundFileName = "CountDown";

    // Plays an effect sound through the sound manager when one exists.
    static void PlayEffect(const std::string& name, float volumeScale = 1.0f);
    // Sees every effect sound the stage asks for, whether or not a sound manager is there to
    // play it (the tutorial's pacing and the tests listen here).
    static inline std::function<void(const std::string& name, float volumeScale)> OnEffectSound;
};

}  // namespace K7v::Yolkara
