// The block's turn, selection, hint pulse, trap blink, ice cover and fever colours.
#include "game/stage/YkStageQuizBlock.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Tween.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessReset.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "framework/runtime/KScheduler.h"
#include "framework/utilities/KUtil.h"
#include "game/stage/AutoResizeGridLayoutGroup.h"
#include "game/stage/YkBase.h"
#include "game/stage/YkBlockFace.h"
#include "game/stage/YkRoot.h"
#include "game/stage/YkScene_MainGame.h"
#include "game/stage/YkStageEffects.h"

namespace K7v::Yolkara {

namespace {
// Runs one card of the board: it builds the face from block data, turns the card and shows its
// marks. Awake makes three repeating events, whose step methods advance the turn, the hint pulse
// and the trap alpha; they start from ReverseBlock, ShowHint and StartBlock, so Awake has to come
// first. Whether the card is selected or lies on its back is not stored but read from which scene
// objects are active. A tap or a drag changes the selection and then asks the scene to check the
// answer.
const bool s_resetRegistered = engine::ProcessReset::RegisterInitial(
    "YkStageQuizBlock statics", YkStageQuizBlock::s_canClick, YkStageQuizBlock::TrapBlockAlpha);
}  // namespace
namespace {

void SetShown(const engine::Ref<engine::SceneObject>& object, bool shown) {
    if (engine::SceneObject* o = object.Get()) o->SetActive(shown);
}

// Switches the object that carries the image, not the image component; ShowWrong does the opposite
// for the check. An unset reference is skipped, so optional marks need no test at the call.
void SetShown(const engine::Ref<engine::Image>& image, bool shown) {
    if (engine::Image* i = image.Get()) i->Owner().SetActive(shown);
}

// A missing object counts as hidden, so a card without a Selection is never selected.
bool Shown(const engine::Ref<engine::SceneObject>& object) {
    engine::SceneObject* o = object.Get();
    return o && o->ActiveSelf();
}

}  // namespace

bool YkStageQuizBlock::IsSelected() const {
    return Shown(Selection);
}

// Follows BackObj, which reverseStep switches at 90 degrees: the answer changes in the middle of a
// turn, not at its end.
bool YkStageQuizBlock::IsBack() const {
    return Shown(BackObj);
}

bool YkStageQuizBlock::IsShowHint() const {
    engine::Image* hint = HintIndicatorImage.Get();
    return hint && hint->Owner().ActiveSelf();
}

void YkStageQuizBlock::Awake() {
    _easeDelay = 0.0f;
    GetTransform().SetLocalEulerAngles({0.0f, StartRotY, 0.0f});
    setFrameColor(IsBack() ? s_BackColor : s_FrontColor);
    if (engine::Image* hint = HintIndicatorImage.Get()) hint->SetColor(s_HintColor);

    // The events hold a Ref instead of a bare this, so a step that fires after the block is gone
    // does nothing.
    engine::Ref<YkStageQuizBlock> self(this);
    // The interval has to agree with the 0.01f that reverseStep adds for each step; the 0.015f
    // below is tied to hintStep in the same way.
    _reverseBlockSE = std::make_shared<KScheduledEventInst<>>(0.01f, [self] {
        if (YkStageQuizBlock* block = self.Get()) block->reverseStep();
    });
    _hintBlockSE = std::make_shared<KScheduledEventInst<>>(0.015f, [self] {
        if (YkStageQuizBlock* block = self.Get()) block->hintStep();
    });
    _trapBlockSE = std::make_shared<KScheduledEventInst<>>(0.015f, [self] {
        if (YkStageQuizBlock* block = self.Get()) block->trapStep();
    });
}

void YkStageQuizBlock::OnDestroy() {
    // Shake tweens the transform and SetBlockColorType the frame; both would go on writing to
    // objects that are being destroyed.
    engine::Tweens::Kill(GetTransform());
    if (engine::Image* frame = FrameImage.Get()) engine::Tweens::Kill(*frame);
    for (KScheduledEventPtr* event : {&_reverseBlockSE, &_hintBlockSE, &_trapBlockSE})
        if (*event) (*event)->Stop();
}

// Leaves the hint and the visibility of the ice cover as they are; only the tint of the ice goes
// back to white.
void YkStageQuizBlock::resetMarks() {
    SetShown(Selection, false);
    ShowWrong(false);
    if (_trapBlockSE) _trapBlockSE->Stop();
    showTrapImages(false);
    if (engine::Image* ice = IceImage.Get()) ice->SetColor(engine::Color::White());
}

// Expects an empty face: makeFontImage only adds glyphs, and nothing is cleared here. Null data is
// logged and the old data stays.
void YkStageQuizBlock::Initialize(YkBlockDataPtr blockData) {
    if (!blockData) {
        engine::Log::Error("BlockData is null!");
        return;
    }
    _blockData = std::move(blockData);
    _easeDelay = 0.0f;
    makeFontImage();
    resetMarks();
}

// Unlike Initialize it clears the old face and the matched flag, but leaves _easeDelay alone, so a
// turn in progress goes on with the new face.
void YkStageQuizBlock::ChangeBlockData(YkBlockDataPtr blockData) {
    if (!blockData) {
        engine::Log::Error("BlockData is null!");
        return;
    }
    _blockData = std::move(blockData);
    IsAnswer = false;
    clearFontImage();
    makeFontImage();
    resetMarks();
}

void YkStageQuizBlock::clearFontImage() {
    engine::SceneObject* fontRoot = FontRoot.Get();
    if (!fontRoot) return;
    // The glyphs leave the face at once: the new face is counted from FontRoot's children.
    YkRoot* root = YkRoot::Instance();
    for (auto it = _glyphs.rbegin(); it != _glyphs.rend(); ++it) {
        engine::SceneObject* glyph = it->first.Get();
        // Only a glyph that is still on this face may go back to the pool; one that has been moved
        // elsewhere or is being destroyed is just forgotten.
        if (!glyph || glyph->Parent() != fontRoot || glyph->IsBeingDestroyed()) continue;
        if (root)
            root->Glyphs.Give(*glyph, it->second, root->GlyphHolder());
        else
            park(*glyph);
    }
    _glyphs.clear();
    // Anything else on the face was not made from the pool: it goes at the end of the frame.
    while (fontRoot->ChildCount() > 0) park(*fontRoot->Child(fontRoot->ChildCount() - 1));
}

// The move to another parent has to come with the destroy: clearFontImage loops until FontRoot has
// no children, and a glyph left there until the end of the frame would keep that loop running.
void YkStageQuizBlock::park(engine::SceneObject& glyph) {
    if (engine::SceneObject* parking = WaitDestroy.Get())
        glyph.SetParent(parking, false);
    else
        glyph.SetParent(nullptr, false);
    engine::Destroy(&glyph);
}

void YkStageQuizBlock::ReserveFace(size_t glyphs) {
    _glyphs.reserve(glyphs);
    _face.reserve(glyphs);
    if (engine::SceneObject* fontRoot = FontRoot.Get()) fontRoot->ReserveChildren(glyphs);
}

void YkStageQuizBlock::makeFontImage() {
    engine::SceneObject* fontRoot = FontRoot.Get();
    YkRoot* root = YkRoot::Instance();
    if (!fontRoot || !root || !_blockData) return;
    // The fraction is cut off, so a cell 60.9 wide is composed as 60.
    const auto cellWidth = static_cast<int32_t>(AutoResizeGridLayoutGroup::s_CellSize.x);
    YkBlockFace::Compose(*_blockData, cellWidth, _face);
    for (const YkFaceGlyph& glyph : _face) {
        const auto index = static_cast<size_t>(glyph.Font);
        const engine::TemplatePtr& tmpl =
            index < root->ResourceSetting.NumberFonts.size() ? root->ResourceSetting.NumberFonts[index] : nullptr;
        // A font outside the list and an empty slot end up here alike; that glyph is left out and
        // the rest of the face is still made.
        if (!tmpl) {
            engine::Log::Error("The glyph template " + std::to_string(index) + " is not set.");
            continue;
        }
        engine::SceneObject* made = root->Glyphs.Take(glyph.Font, *tmpl, *fontRoot);
        if (!made) continue;
        _glyphs.emplace_back(made, glyph.Font);
        if (engine::RectTransform* rect = made->GetRectTransform()) {
            // The offset is added to the position the glyph arrives with, so a pooled glyph has to
            // come back at its template's position, or offsets would add up from face to face.
            rect->SetAnchoredPosition(rect->AnchoredPosition() + glyph.Offset);
            if (glyph.HasSize) rect->SetSizeDelta(glyph.Size);
        }
        if (glyph.IsBar) made->GetTransform().SetLocalScale(glyph.Scale);
    }
}

// While a turn is running only its direction and its end rule change. _easeDelay is kept, so the
// angle is worked out anew from the same progress: with 120 degrees covered, the way to the front
// stands at 60 and the way to the back at 120.
void YkStageQuizBlock::ReverseBlock(bool answer, bool showFront) {
    if (!Selection) return;
    // A match turns the card without running OnCompleteReverse, which then stays set.
    _useCompleteReverseEvent = !answer;
    RunFront = showFront;
    SetShown(Selection, false);
    if (_reverseBlockSE && !_reverseBlockSE->IsPlay()) _reverseBlockSE->Repeat();
}

void YkStageQuizBlock::reverseStep() {
    // At TimeScale 1 each step adds 0.015, so a turn takes 67 steps of 0.01 s, about 0.67 s. At
    // TimeScale 0 the event keeps firing but the turn stands still.
    _easeDelay = std::min(_easeDelay + YkScene_MainGame::TimeScale * 0.01f * 1.5f, 1.0f);
    const float e = KUtil::GetEaseCurveValue(eEaseCurveType::EaseOutExpo, _easeDelay, 1.0f, 0.0f);
    // The degrees covered so far, held within 0 to 180 even if the curve leaves its range.
    const float a = e < 0.0f ? 0.0f : std::min(e, 1.0f) * 180.0f;
    float angle = 0.0f;
    auto finish = [this] {
        // The event is stopped and the progress cleared before the action runs, so that a
        // ReverseBlock called from it finds no running turn and starts a fresh one.
        _reverseBlockSE->Stop();
        _easeDelay = 0.0f;
        if (_useCompleteReverseEvent && OnCompleteReverse) {
            // Cleared before it runs: the action may hand the block its next one.
            auto action = std::move(OnCompleteReverse);
            OnCompleteReverse = nullptr;
            action();
        }
    };
    if (RunFront) {
        angle = StartRotY - a;
        if (angle <= 0.0f) {
            // Cleared before finish, because the action may ask for another turn to the front and
            // its RunFront must survive.
            RunFront = false;
            finish();
            angle = EndRotY;
        } else if (angle <= 90.0f) {
            // FontRoot's state serves as the mark that the middle was passed: the sound plays on
            // the first step at or below 90 degrees and not on the later ones.
            if (!Shown(FontRoot)) {
                YkBase::PlayEffect(YkBase::ReverseBlockSoundFileName, 1.0f);
                SetShown(FontRoot, true);
            }
            SetShown(BackObj, false);
            // During fever the frame colour belongs to the tween, so the turn must not overwrite
            // it.
            if (!_changeColor) setFrameColor(s_FrontColor);
        }
    } else {
        angle = a;
        if (angle >= 180.0f) {
            finish();
            angle = StartRotY;
        } else if (angle >= 90.0f) {
            if (Shown(FontRoot)) {
                YkBase::PlayEffect(YkBase::ReverseBlockSoundFileName, 1.0f);
                SetShown(FontRoot, false);
            }
            SetShown(BackObj, true);
            if (!_changeColor) setFrameColor(s_BackColor);
        }
    }
    GetTransform().SetLocalEulerAngles({0.0f, angle, 0.0f});
}

// The flag set here makes OnClick_Item ignore the card and keeps StartBlock from blinking its trap
// marks again.
void YkStageQuizBlock::Answer() {
    IsAnswer = true;
    ReverseBlock(true, false);
    if (_hintBlockSE) _hintBlockSE->Stop();
    SetShown(HintIndicatorImage, false);
    if (_trapBlockSE) _trapBlockSE->Stop();
    showTrapImages(false);
    YkStageEffects::Click(GetTransform().Position());
}

void YkStageQuizBlock::ShowHint(bool show) {
    engine::Image* hint = HintIndicatorImage.Get();
    if (!hint) return;
    engine::Transform& t = hint->GetTransform();
    t.SetLocalScale(engine::Vector3::One());
    t.SetLocalRotation(engine::Quaternion{});
    engine::Color c = hint->Color();
    c.a = 1.0f;
    hint->SetColor(c);
    hint->Owner().SetActive(show);
    // The pulse is the cosine of this angle, so starting from 0 begins each hint at full alpha.
    _radian = 0.0f;
    if (show)
        _hintBlockSE->Repeat();
    else
        _hintBlockSE->Stop();
}

void YkStageQuizBlock::hintStep() {
    engine::Image* hint = HintIndicatorImage.Get();
    // A hint makes sense only on a face that lies open and still, so the first step that finds the
    // card turning or on its back ends it.
    if (!hint || IsBack() || IsTurning()) {
        if (hint) hint->Owner().SetActive(false);
        _hintBlockSE->Stop();
        return;
    }
    // The angle grows by 2 radians a second at TimeScale 1; the absolute cosine repeats every pi,
    // which gives a pulse of about 1.57 s. The clamp below keeps the frame from fading under 0.1.
    _radian += YkScene_MainGame::TimeScale * 0.015f * 2.0f;
    engine::Color c = hint->Color();
    c.a = std::clamp(std::fabs(std::cos(_radian)), MinHintAlpha, MaxHintAlpha);
    hint->SetColor(c);
}

// Does no timing of its own: it copies the shared TrapBlockAlpha, so all traps blink together. The
// frame also takes over the red, green and blue of the back image.
void YkStageQuizBlock::trapStep() {
    engine::Image* back = TrapBackImage.Get();
    if (!back) return;
    engine::Color c = back->Color();
    c.a = TrapBlockAlpha;
    for (const auto* image : {&TrapFrameImage, &TrapBackImage})
        if (engine::Image* i = image->Get()) i->SetColor(c);
}

void YkStageQuizBlock::showTrapImages(bool show) {
    SetShown(TrapFrameImage, show);
    SetShown(TrapBackImage, show);
}

void YkStageQuizBlock::StartBlock() {
    if (!_blockData) return;
    switch (_blockData->BlockType) {
        case eBlockType::Ice:
            SetShown(IceImage, true);
            break;
        case eBlockType::Trap:
            if (IsAnswer) {
                showTrapImages(false);
                _trapBlockSE->Stop();
            } else {
                showTrapImages(true);
                _trapBlockSE->Repeat();
            }
            break;
        default:
            break;
    }
}

// Raises _changeColor at once, which keeps reverseStep off the frame. The fever colours leave it
// raised; only the end of the tween to Default lowers it.
void YkStageQuizBlock::SetBlockColorType(eBlockColorType colorType) {
    _changeColor = true;
    engine::Image* frame = FrameImage.Get();
    if (!frame) return;
    switch (colorType) {
        case eBlockColorType::Fever1:
            engine::Tweens::Color(*frame, s_FeverColor1, 0.3f);
            break;
        case eBlockColorType::Fever2:
            engine::Tweens::Color(*frame, s_FeverColor2, 0.3f);
            break;
        case eBlockColorType::Default: {
            engine::Ref<YkStageQuizBlock> self(this);
            engine::Tweens::Color(*frame, IsBack() ? s_BackColor : s_FrontColor, 0.3f).OnComplete([self] {
                if (YkStageQuizBlock* block = self.Get()) block->_changeColor = false;
            });
            break;
        }
        default:
            break;
    }
}

void YkStageQuizBlock::setFrameColor(engine::Color color) {
    if (engine::Image* frame = FrameImage.Get()) frame->SetColor(color);
}

void YkStageQuizBlock::ResetSelection() {
    SetShown(Selection, false);
    ShowWrong(false);
}

void YkStageQuizBlock::ShowWrong(bool shown) {
    SetShown(WrongMark, shown);
    // Only the check's image is disabled. Selection itself stays active, because IsSelected reads
    // it.
    if (engine::SceneObject* selection = Selection.Get())
        if (auto* check = selection->GetComponent<engine::Image>()) check->SetEnabled(!shown);
}

// Moves the position while a turn writes only the rotation, so the two can overlap.
void YkStageQuizBlock::Shake(float duration, float strength, int32_t vibrato) {
    engine::Tweens::ShakePosition(GetTransform(), duration, strength, vibrato, 90.0f, false, true);
}

void YkStageQuizBlock::OnClick_Item() {
    if (!s_canClick) return;
    // A matched card is out of play: a tap on its back must neither score it again nor join
    // the next pair.
    if (IsAnswer) return;
    if (_blockData && _blockData->BlockType == eBlockType::Ice) return;
    // The selection is switched before the scene is asked, so the check sees the new state; it is
    // asked after an unselect too.
    SetShown(Selection, !IsSelected());
    if (YkScene_MainGame* scene = Scene_MainGame()) scene->CheckQuizAnswer();
}

// The card pressed is the first of the pair as soon as the press moves off as a drag; the
// release is no click of its own then, so the card is not unselected again on the way back.
void YkStageQuizBlock::OnBeginDrag(engine::PointerEventData& data) {
    data.EligibleForClick = false;
    // OnClick_Item toggles, so a card that is already selected must not go through it here.
    if (!IsSelected()) OnClick_Item();
}

// Released on another card: that card is the second tap. Anywhere else the first card stays
// selected, as after one tap.
void YkStageQuizBlock::OnEndDrag(engine::PointerEventData& data) {
    engine::SceneObject* hit = data.PointerCurrentRaycast.Get();
    // The ray may hit a glyph or another child, so the card is looked for among its parents.
    YkStageQuizBlock* target = hit ? hit->GetComponentInParent<YkStageQuizBlock>() : nullptr;
    // A target already selected would be unselected by the tap. This card may itself be
    // unselected, when its own tap was refused, and then no pair is begun.
    if (target && target != this && !target->IsSelected() && IsSelected()) target->OnClick_Item();
}

}  // namespace K7v::Yolkara
