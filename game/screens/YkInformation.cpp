// Filling the information popup.
#include "game/screens/YkInformation.h"

#include "engine/ui/Text.h"
#include "game/content/YkNetDataCenter.h"

namespace K7v::Yolkara {

namespace {

// Init fills the popup's texts through this helper, which skips a text that is not set. The static
// guest flag picks the source: the sample constants, or the signed-in user's record.
void Put(const engine::Ref<engine::Text>& ref, const std::string& text) {
    if (engine::Text* t = ref.Get()) t->SetText(text);
}

}  // namespace

void YkInformation::Init() {
    if (YkNetDataCenter::IsGuest) {
        Put(SchoolName, GuestSchoolName);
        Put(Grade, GuestGrade);
        Put(Name, GuestName);
        Put(Number, GuestNumber);
        Put(TeacherName, GuestTeacherName);
        Put(HighScore, GuestHighScore);
        Put(HighLevel, GuestHighLevel);
        // Leaves before the user record is read, so a guest never sees its contents.
        return;
    }
    const YkNetData_User& user = YkNetDataCenter::User;
    Put(SchoolName, user.SchoolName);
    // The record holds a bare number, so 2 becomes "2학년"; the guest samples already carry their
    // suffix.
    Put(Grade, std::to_string(user.Grade) + "학년");
    Put(Name, user.UserName);
    Put(Number, std::to_string(user.Number) + "번");
    Put(TeacherName, user.TeacherName);
    Put(HighScore, user.HighScore);
    Put(HighLevel, user.HighLevel);
}

}  // namespace K7v::Yolkara
