// The lobby's information popup: who is playing, their class and their best so far.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Text;
}

namespace K7v::Yolkara {

class YkInformation : public engine::Component {
public:
    // What a guest sees: a sample pupil of a sample school.
    static inline const std::string GuestSchoolName = "K7v초등학교";
    static inline const std::string GuestGrade = "N학년";
    static inline const std::string GuestName = "김하늘";
    static inline const std::string GuestNumber = "32번";
    static inline const std::string GuestTeacherName = "이다정";
    static inline const std::string GuestHighScore = "4,400";
    static inline const std::string GuestHighLevel = "2-7";

    // Set in the scene.
    engine::Ref<engine::Text> SchoolName;
    engine::Ref<engine::Text> Grade;
    engine::Ref<engine::Text> Name;
    engine::Ref<engine::Text> Number;
    engine::Ref<engine::Text> TeacherName;
    engine::Ref<engine::Text> HighScore;
    engine::Ref<engine::Text> HighLevel;

    // Fills the texts: the samples for a guest, else the signed-in pupil's record.
    void Init();
};

}  // namespace K7v::Yolkara
