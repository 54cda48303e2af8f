// The login panel: the typed id and password, the guest choice, the show-password toggle and the
// line under the panel where the service's refusal is shown. Also the text check for ids and
// names, by kind of character.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/InputField.h"
#include "framework/runtime/KTypeName.h"

namespace engine {
class Button;
class SceneObject;
class Text;
}  // namespace engine

namespace K7v::Yolkara {

class LogInPanel : public engine::Component {
public:
    static inline const std::string TooShortOrLong = "해당 문자는 너무 작습니다.(큽니다)";
    static inline const std::string HasSpace = "해당 문자는 공백을 포함하고 있습니다.";
    static inline const std::string HasSpecial = "특수문자는 사용할 수 없습니다.";
    static inline const std::string HasDigit = "숫자는 사용할 수 없습니다.";
    static inline const std::string HasKorean = "한국어는 사용할 수 없습니다.";

    engine::Ref<engine::InputField> idInput;
    engine::Ref<engine::InputField> passwordInput;
    engine::Ref<engine::Text> errorText;
    engine::Ref<engine::SceneObject> errorObject;
    // Wired when the panel starts, where the scene gives them.
    engine::Ref<engine::Button> loginButton;
    engine::Ref<engine::Button> guestButton;
    engine::Ref<engine::Button> viewPassword;

    // The show-password toggle: true while the password shows in plain text. Read from the field,
    // the one state that the lobby's own toggle switches too.
    bool isViewPW() const;

    void ErrorPopup(const std::string& error);
    void ViewPassWord(bool isView);
    void GameExit();

    // False at the first rule the text breaks, whose message goes to the debug log; each flag
    // allows its kind of character. Lengths count 16-bit units.
    static bool CheckString(bool number, bool space, bool specialCharacters, bool koreaLanguage, std::string_view text,
                            int32_t min, int32_t max);
    // A character that is neither a letter or digit nor white space.
    static bool ContainsSpecialCharacter(std::string_view input);

protected:
    void Start() override;
    void OnEnable() override;
};

}  // namespace K7v::Yolkara

K7V_TYPE_NAME(K7v::Yolkara::LogInPanel, "K7v.Yolkara.LogInPanel")
