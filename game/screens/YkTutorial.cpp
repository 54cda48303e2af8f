// The tutorial's steps and the matching of its example blocks.
#include "game/screens/YkTutorial.h"

#include <algorithm>

#include "engine/anim/Tween.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Utf8.h"
#include "engine/ui/Text.h"
#include "framework/runtime/KScheduler.h"
#include "game/screens/YkPaint.h"
#include "game/screens/YkScene_Lobby.h"
#include "game/screens/YkTutorialQuizBlock.h"
#include "game/stage/YkBase.h"
#include "game/stage/YkRoot.h"

namespace K7v::Yolkara {

namespace {

// Leads the player through the tutorial as a chain of pages and typed texts, where the end of one
// text often triggers the next step. OnClick_OK starts the chain, and after its texts the example
// blocks take over: AddQuizBlock collects a pair, judges it and shows the verdict in two scheduled
// steps. A matching pair moves on to feverDesc, from where the buttons lead through the items and
// the blocks to the end page. CanSelect and the list of selected blocks are static, so they
// outlast a single popup.
void Show(const engine::Ref<engine::SceneObject>& ref, bool show) {
    if (engine::SceneObject* obj = ref.Get(); obj && obj->ActiveSelf() != show) obj->SetActive(show);
}

constexpr engine::Color Blue{0.0f, 0.0f, 1.0f, 1.0f};
constexpr engine::Color Red{1.0f, 0.0f, 0.0f, 1.0f};

}  // namespace

void YkTutorial::TypeText(engine::Text* target, const std::string& text, std::function<void()> done) {
    // Without a target done is dropped too, so a step chained behind a text needs that text to be
    // set.
    if (!target) return;
    // Each UTF-16 unit takes _itv seconds, so 20 units take 20 * _itv. Counting bytes would slow
    // down texts whose characters take several.
    const float duration = static_cast<float>(engine::Utf8::Utf16Length(text)) * _itv;
    engine::Tween tween = engine::Tweens::Text(*target, text, duration, true);
    if (done) tween.OnComplete(std::move(done));
}

void YkTutorial::Awake() {
    s_instance = this;
    // The note pad shows its guide after being raised only while this popup is up; the pad's
    // button hides the pointer hints while it is open.
    YkPaint::s_tutorialPopup = GetSceneObject();
    YkRoot::s_tutorialPaintActing = PaintActing;
    YkRoot::s_tutorialBrushActing = BrushActing;
}

void YkTutorial::OnDestroy() {
    // Clears the instance only if it is still this one; a newer popup that took over in Awake
    // keeps its place.
    if (s_instance.Get() == this) s_instance.Reset();
    selectQuizBlocks.clear();
}

void YkTutorial::OnEnable() {
    // Being static, the flag may still be false from an earlier popup.
    CanSelect = true;
    Show(Popup_OkCancle, true);
    for (auto* page : {&Popup_GameDesc, &ControlDesc, &FeverDesc, &FeverGuageDesc, &ItemDesc}) Show(*page, false);
    for (size_t i = 0; i < ItemGOs.size(); ++i) {
        Show(ItemGOs[i], false);
        if (engine::Text* t = ItemTexts[i].Get()) t->SetText("");
    }
    for (auto* part : {&BlockDescButton, &BlockDesc, &Popup_TutorialEnd}) Show(*part, false);
    if (engine::Text* answer = AnswerDesc.Get()) answer->Owner().SetActive(false);
}

void YkTutorial::OnClick_OK() {
    YkBase::PlayEffect(YkBase::ButtonClickSoundFileName, 0.9f);
    Show(Popup_OkCancle, false);
    Show(Popup_GameDesc, true);
    Show(ControlDesc, true);
    // Stays on while the first text is typed; NextDescFunc lifts it and brings the hints.
    Show(Blocking, true);
    for (auto* hint : {&PaintActing, &BrushActing, &ArrowActing}) Show(*hint, false);
    // The callback holds a Ref instead of this, so when the popup is gone before the text ends, it
    // finds null and the chain stops.
    engine::Ref<YkTutorial> self(this);
    TypeText(Desc.Get(), DescText, [self] {
        if (YkTutorial* t = self.Get()) t->NextDescFunc();
    });
}

void YkTutorial::NextDescFunc() {
    Show(Blocking, false);
    Show(PaintActing, true);
    Show(BrushActing, true);
    engine::Ref<YkTutorial> self(this);
    TypeText(NextDesc.Get(), NextDescText, [self] {
        if (YkTutorial* t = self.Get()) Show(t->ArrowActing, true);
    });
}

void YkTutorial::feverDesc() {
    Show(ControlDesc, false);
    Show(FeverDesc, true);
    engine::Ref<YkTutorial> self(this);
    TypeText(FeverText.Get(), FeverDescText, [self] {
        if (YkTutorial* t = self.Get()) Show(t->FeverGuageDesc, true);
    });
}

void YkTutorial::OnClick_ItemDesc() {
    YkBase::PlayEffect(YkBase::ButtonClickSoundFileName, 0.9f);
    Show(FeverDesc, false);
    Show(ItemDesc, true);
    // All texts are emptied up front, and showItem then fills them one by one.
    for (const auto& text : ItemTexts)
        if (engine::Text* t = text.Get()) t->SetText("");
    showItem(0);
}

// Calls itself with the next index when a text is complete, so the items appear one at a time. The
// index just past the last item ends the chain and shows the button, and that check must come
// before the lookups. The three item lists are read with the same index and have to match in
// length.
void YkTutorial::showItem(size_t index) {
    if (index >= ItemGOs.size()) {
        Show(BlockDescButton, true);
        return;
    }
    Show(ItemGOs[index], true);
    engine::Ref<YkTutorial> self(this);
    TypeText(ItemTexts[index].Get(), ItemDescTexts[index], [self, index] {
        if (YkTutorial* t = self.Get()) t->showItem(index + 1);
    });
}

void YkTutorial::OnClick_BlockDesc() {
    YkBase::PlayEffect(YkBase::ButtonClickSoundFileName, 0.9f);
    Show(ItemDesc, false);
    Show(BlockDesc, true);
}

void YkTutorial::OnClick_Exit() {
    YkBase::PlayEffect(YkBase::ButtonClickSoundFileName, 0.9f);
    Show(Popup_GameDesc, false);
    Show(Popup_TutorialEnd, true);
}

void YkTutorial::OnClick_Cancel() {
    YkBase::PlayEffect(YkBase::ButtonClickSoundFileName, 0.9f);
    // Cleared before the popup goes, so the scheduled steps of a judged pair, which ask for
    // Instance() again, do not act on it.
    s_instance.Reset();
    if (YkScene_Lobby* lobby = YkScene_Lobby::Instance()) lobby->Setting.Popup_Tutorial.Reset();
    // The pages' letter-by-letter texts must not outlive them.
    for (engine::Text* t : Owner().GetComponentsInChildren<engine::Text>()) engine::Tweens::Kill(*t);
    Owner().SetActive(false);
    engine::Destroy(GetSceneObject());
}

void YkTutorial::OnClick_OpenPaint() {
    YkBase::PlayEffect(YkBase::ButtonClickSoundFileName, 0.9f);
    Show(Paint, true);
    Show(PaintActing, false);
}

void YkTutorial::OnClick_ClosePaint() {
    YkBase::PlayEffect(YkBase::ButtonClickSoundFileName, 0.9f);
    Show(Paint, false);
}

void YkTutorial::RemoveQuizBlock(YkTutorialQuizBlock* qb) {
    // Drops references to destroyed blocks along with qb, so they cannot count towards a pair.
    std::erase_if(selectQuizBlocks, [qb](const engine::Ref<YkTutorialQuizBlock>& r) { return !r || r.Get() == qb; });
}

void YkTutorial::AddQuizBlock(YkTutorialQuizBlock* qb) {
    std::erase_if(selectQuizBlocks, [](const engine::Ref<YkTutorialQuizBlock>& r) { return !r; });
    // A block added twice is ignored; otherwise it would be paired with itself.
    const bool known = std::any_of(selectQuizBlocks.begin(), selectQuizBlocks.end(),
                                   [qb](const engine::Ref<YkTutorialQuizBlock>& r) { return r.Get() == qb; });
    if (known) return;
    selectQuizBlocks.emplace_back(qb);
    // The first block waits here for a partner. The judged pair stays in the list until the
    // scheduled step clears it, so a third block added meanwhile starts no second judgement.
    if (selectQuizBlocks.size() != 2) return;

    // Selection stays off for about 2.2 s: 0.2 s until the verdict shows and 2 s until it goes.
    CanSelect = false;
    engine::Ref<YkTutorialQuizBlock> first = selectQuizBlocks[0];
    engine::Ref<YkTutorialQuizBlock> second = selectQuizBlocks[1];
    const bool correct = first->IsAnswer(*second);
    if (correct) {
        YkBase::PlayEffect(YkBase::AnswerSoundFileName, 0.9f);
        first->Turn();
        second->Turn();
    } else {
        YkBase::PlayEffect(YkBase::WrongBlockSoundFileName, 0.9f);
        first->Shake(0.2f, 15.0f, 30);
        second->Shake(0.2f, 15.0f, 30);
    }
    // The popup or the blocks may be gone by the time this runs, so the tutorial is looked up
    // again and the blocks are held as Refs that are tested before use.
    KScheduler::Instance().Schedule(0.2f, [first, second, correct] {
        YkTutorial* tutorial = Instance();
        if (tutorial) {
            if (engine::Text* answer = tutorial->AnswerDesc.Get()) {
                answer->SetText("");
                answer->Owner().SetActive(true);
                answer->SetColor(correct ? Blue : Red);
                answer->SetText(correct ? CorrectText : WrongText);
            }
            Show(tutorial->Blocking, true);
        }
        for (const auto& block : {first, second})
            if (block) Show(block->Selected, false);
        // Outside the tutorial check, so the static list is emptied for the next pair even when
        // the popup has closed.
        selectQuizBlocks.clear();
        KScheduler::Instance().Schedule(2.0f, [correct] {
            if (YkTutorial* t = Instance()) {
                if (engine::Text* answer = t->AnswerDesc.Get()) answer->Owner().SetActive(false);
                // A wrong pair lifts the blocking for another try; a right one keeps it on while
                // the fever page takes over.
                Show(t->Blocking, correct);
                if (correct) t->feverDesc();
            }
            // Also set when the popup has gone, since the flag is static and would otherwise stay
            // off.
            CanSelect = true;
        });
    });
}

}  // namespace K7v::Yolkara
