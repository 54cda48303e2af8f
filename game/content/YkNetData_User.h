// The signed-in pupil. Only the id and password are filled (by the lobby's login) for now.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "game/content/YkNetData.h"

namespace K7v::Yolkara {

class YkNetData_User : public YkNetData {
public:
    std::string UserID;
    std::string Password;
    std::string SchoolName;
    std::string UserName;
    std::string TeacherName;
    int32_t Grade = 0;
    int32_t Number = 0;  // the pupil's number in the class
    std::string HighScore;
    std::string HighLevel;

    std::unique_ptr<KNetData> Clone() const override { return std::make_unique<YkNetData_User>(*this); }
};

}  // namespace K7v::Yolkara
