// The tutorial popup of the lobby: a question whether to take it, then pages whose texts appear
// letter by letter: what the blocks are with an example quiz to solve, the fever gauge, the three
// items and the block kinds, and an end popup. Cancelling removes it for the rest of the run.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "game/stage/YkBaseObject.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

namespace K7v::Yolkara {

class YkTutorialQuizBlock;

class YkTutorial : public YkBaseObject {
public:
    static inline const std::string DescText =
        "블럭에는 문제 혹은 답이 적혀 있습니다.\n문제를 풀고 정답을 찾으세요.\n\n문제와 답이 적힌 블럭을 "
        "선택하세요.\n\n연필아이콘을 클릭하면 노트가 나옵니다.";
    static inline const std::string NextDescText =
        "예시 문제를 풀어보세요.\n계산 결과가 똑같은 블럭들을 클릭하세요.\n\n암산이 어렵다면 필기를 해보세요.";
    static inline const std::string FeverDescText =
        "문제를 맞힐 경우 피버 게이지가 증가하고\n틀릴 경우 피버 게이지가 감소합니다.\n\n게이지가 전부 차게 "
        "되면 피버 모드가 발동하며\n피버 상태에는 획득점수와 속도가 증가합니다.";
    static inline const std::array<std::string, 3> ItemDescTexts = {"획득 점수를 두배로 증가시키는 아이템입니다.",
                                                                    "제한 시간이 감소하는 것을 멈추는 아이템입니다.",
                                                                    "정답 블럭 두개를 보여주는 아이템입니다."};
    static inline const std::string CorrectText = "정답입니다 !!";
    static inline const std::string WrongText = "오답입니다 !!\n다시 풀어보세요!!";

    static constexpr float _itv = 0.04f;  // seconds per UTF-16 unit of a letter-by-letter text

    static YkTutorial* Instance() { return s_instance.Get(); }
    static inline bool CanSelect = false;
    // The blocks selected now, in the order they were selected (at most 2).
    static inline std::vector<engine::Ref<YkTutorialQuizBlock>> selectQuizBlocks;

    // Set in the scene.
    engine::Ref<engine::SceneObject> Popup_OkCancle;
    engine::Ref<engine::SceneObject> Popup_GameDesc;
    engine::Ref<engine::SceneObject> ControlDesc;
    engine::Ref<engine::Text> Desc;
    engine::Ref<engine::Text> NextDesc;
    engine::Ref<engine::SceneObject> Blocking;
    engine::Ref<engine::SceneObject> Paint;  // the note pad
    engine::Ref<engine::Text> AnswerDesc;
    engine::Ref<engine::SceneObject> FeverDesc;
    engine::Ref<engine::Text> FeverText;
    engine::Ref<engine::SceneObject> FeverGuageDesc;
    engine::Ref<engine::SceneObject> ItemDesc;
    std::array<engine::Ref<engine::SceneObject>, 3> ItemGOs;
    std::array<engine::Ref<engine::Text>, 3> ItemTexts;
    engine::Ref<engine::SceneObject> BlockDescButton;
    engine::Ref<engine::SceneObject> BlockDesc;
    engine::Ref<engine::SceneObject> Popup_TutorialEnd;
    engine::Ref<engine::SceneObject> PaintActing;
    engine::Ref<engine::SceneObject> BrushActing;
    engine::Ref<engine::SceneObject> ArrowActing;

    void OnClick_OK();
    void OnClick_Cancel();
    void OnClick_OpenPaint();
    void OnClick_ClosePaint();
    void OnClick_ItemDesc();
    void OnClick_BlockDesc();
    void OnClick_Exit();

    static void AddQuizBlock(YkTutorialQuizBlock* qb);
    static void RemoveQuizBlock(YkTutorialQuizBlock* qb);

    void feverDesc();
    void NextDescFunc();

    // Writes `text` into `target` letter by letter, (UTF-16 units) × _itv seconds, then `done`.
    static void TypeText(engine::Text* target, const std::string& text, std::function<void()> done = {});

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void showItem(size_t index);

    static inline engine::Ref<YkTutorial> s_instance;
};

}  // namespace K7v::Yolkara
