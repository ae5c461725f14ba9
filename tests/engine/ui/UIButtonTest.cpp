// Pointer handling: button notifications from real pointer input, and which UI takes a touch
// (the top-most element that receives touches) so the world underneath can be skipped.
#include "engine/ui/UIButton.h"

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Behaviour.h"
#include "engine/ui/UIRectMask.h"
#include "engine/ui/UIText.h"
#include "tests/engine/ui/UIFixture.h"

namespace engine::testing {
namespace {

using Events = std::vector<std::string>;

class UIButtonTest : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        m_Canvas = AddCanvas();
    }

    // A 200 x 100 button centred at canvas point `at` (canvas units are screen pixels here).
    UIButton* AddButton(const std::string& name, Vec2 at, Transform* parent = nullptr) {
        UIButton* b = UI::CreateButton(parent ? *parent : T(*m_Canvas), name, {200, 100});
        R(*b).SetAnchors({0, 0}, {0, 0});
        R(*b).SetAnchoredPosition(at);
        b->OnPointerDown.Add([this, name] { m_Events.push_back(name + ":down"); });
        b->OnPointerUp.Add([this, name] { m_Events.push_back(name + ":up"); });
        b->OnPointerEnter.Add([this, name] { m_Events.push_back(name + ":enter"); });
        b->OnPointerExit.Add([this, name] { m_Events.push_back(name + ":exit"); });
        b->OnClick.Add([this, name] { m_Events.push_back(name + ":click"); });
        return b;
    }

    Events Take() {
        Events out;
        out.swap(m_Events);
        return out;
    }

    Canvas* m_Canvas = nullptr;
    Events m_Events;
};

TEST_F(UIButtonTest, PressAndReleaseOnTheButtonClick) {
    UIButton* b = AddButton("ok", {540, 960});
    Move({560, 970});
    H.Step();
    EXPECT_EQ(Take(), (Events{"ok:enter"}));
    EXPECT_TRUE(b->IsHovered());

    Press({560, 970});
    H.Step();
    EXPECT_EQ(Take(), (Events{"ok:down"}));
    EXPECT_TRUE(b->IsPressed());
    EXPECT_EQ(UI().PressedButton(), b);
    Release({600, 950}); // moved, still on the button
    H.Step();
    EXPECT_EQ(Take(), (Events{"ok:up", "ok:click"}));
    EXPECT_FALSE(b->IsPressed());

    // A press and a release between two frames still make a click.
    Press({540, 960});
    Release({540, 960});
    H.Step();
    EXPECT_EQ(Take(), (Events{"ok:down", "ok:up", "ok:click"}));
}

TEST_F(UIButtonTest, NoClickUnlessReleasedOnTheButtonThePressWentDownOn) {
    AddButton("a", {300, 960});
    AddButton("b", {800, 960});

    // Down on a, leave it, release outside: a's up but no click.
    Press({300, 960});
    H.Step();
    Move({300, 1500});
    H.Step();
    Release({300, 1500});
    H.Step();
    EXPECT_EQ(Take(), (Events{"a:enter", "a:down", "a:exit", "a:up"}));

    // Down on a, release on b: neither clicks.
    Press({300, 960});
    H.Step();
    Move({800, 960});
    H.Step();
    Release({800, 960});
    H.Step();
    EXPECT_EQ(Take(), (Events{"a:enter", "a:down", "a:exit", "b:enter", "a:up"}));

    // Down outside, release on b: nothing but hovering.
    Move({800, 100});
    H.Step();
    Take();
    Press({800, 100});
    H.Step();
    Move({800, 960});
    H.Step();
    Release({800, 960});
    H.Step();
    EXPECT_EQ(Take(), (Events{"b:enter"}));

    // Leaving and coming back before the release clicks.
    Press({800, 960});
    H.Step();
    Move({800, 1500});
    H.Step();
    Move({800, 960});
    H.Step();
    Release({800, 960});
    H.Step();
    EXPECT_EQ(Take(), (Events{"b:down", "b:exit", "b:enter", "b:up", "b:click"}));
}

TEST_F(UIButtonTest, ButtonsThatCannotTakeThePointerSendNothing) {
    UIButton* b = AddButton("b", {540, 960});
    b->Interactable = false;
    Move({540, 960});
    Tap({540, 960});
    EXPECT_TRUE(Take().empty());
    EXPECT_TRUE(UI().BlocksPointer({540, 960})); // its image still takes the touch

    // Switched off mid-press: the release sends nothing.
    b->Interactable = true;
    Press({540, 960});
    H.Step();
    EXPECT_EQ(Take(), (Events{"b:down"}));
    b->Interactable = false;
    Release({540, 960});
    H.Step();
    EXPECT_TRUE(Take().empty());

    // Hidden mid-press: nothing, and no stale state when it shows again.
    b->Interactable = true;
    Press({540, 960});
    H.Step();
    Take();
    b->Object().SetActive(false);
    Release({540, 960});
    H.Step();
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(b->IsPressed());
    b->Object().SetActive(true);
    Tap({540, 960});
    EXPECT_EQ(Take(), (Events{"b:enter", "b:down", "b:up", "b:click"}));

    // A click handler that destroys its own button.
    b->OnClick.Add([b] { b->Object().GetScene().Destroy(&b->Object()); });
    Tap({540, 960});
    EXPECT_EQ(Take(), (Events{"b:down", "b:up", "b:click"}));
    Tap({540, 960});
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(UI().BlocksPointer({540, 960}));
}

TEST_F(UIButtonTest, TheTopMostElementThatTakesTouchesGetsThePointer) {
    UIButton* low = AddButton("low", {540, 960});
    UIButton* high = AddButton("high", {600, 960}); // later sibling: drawn over low
    // A label on the high button forwards to it; a label that takes touches itself does too.
    UIText* label = UI::CreateText(T(*high), "label", {200, 100}, "OK");
    label->RaycastTarget = true;

    struct Case {
        const char* Name;
        Vec2 At;
        UIGraphic* Expected;
        UIButton* Button;
    };
    const std::vector<Case> cases = {
        {"overlap", {560, 960}, label, high},
        {"only low", {450, 960}, low->TargetGraphic, low},
        {"only high", {690, 960}, label, high},
        {"nothing", {100, 100}, nullptr, nullptr},
        {"edge of low", {440, 910}, low->TargetGraphic, low},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(UI().RaycastAt(c.At), c.Expected);
        EXPECT_EQ(UI().BlocksPointer(c.At), c.Expected != nullptr);
        Move(c.At);
        H.Step();
        EXPECT_EQ(UI().HoveredButton(), c.Button);
        EXPECT_EQ(UI().IsPointerOverUI(), c.Expected != nullptr);
        EXPECT_EQ(engine::UI::IsPointerOverUI(), c.Expected != nullptr);
    }

    // Elements that do not take touches let them through to what lies below.
    label->RaycastTarget = false;
    EXPECT_EQ(UI().RaycastAt({560, 960}), high->TargetGraphic);
    high->TargetGraphic->RaycastTarget = false;
    EXPECT_EQ(UI().RaycastAt({560, 960}), low->TargetGraphic);
    low->TargetGraphic->Enabled = false;
    EXPECT_EQ(UI().RaycastAt({560, 960}), nullptr);
    low->TargetGraphic->Enabled = true;
    low->Object().SetActive(false);
    EXPECT_FALSE(engine::UI::BlocksPointer({560, 960}));
    low->Object().SetActive(true);

    // Order among siblings follows the sibling index.
    high->TargetGraphic->RaycastTarget = true;
    high->GetTransform().SetSiblingIndex(0);
    EXPECT_EQ(UI().RaycastAt({560, 960}), low->TargetGraphic);

    // A canvas with a higher sorting order lies over this one, whatever the order of creation.
    Canvas* popup = AddCanvas({1080, 1920}, 0.0f, "popup");
    UIImage* shade = UI::CreateImage(T(*popup), "shade", {1080, 1920}, nullptr, Color::Black());
    EXPECT_EQ(UI().RaycastAt({560, 960}), shade);
    popup->SortingOrder = -1;
    EXPECT_EQ(UI().RaycastAt({560, 960}), low->TargetGraphic);
    popup->SortingOrder = 5;
    shade->RaycastTarget = false;
    EXPECT_EQ(UI().RaycastAt({560, 960}), low->TargetGraphic);

    // A mask cuts touches off outside its rectangle too.
    UIRect* window = UI::CreateRect(T(*popup), "window", {100, 100});
    window->Object().AddComponent<UIRectMask>();
    UIImage* wide = UI::CreateImage(T(*window), "wide", {1000, 100});
    EXPECT_EQ(UI().RaycastAt({540, 960}), wide);
    EXPECT_EQ(UI().RaycastAt({700, 960}), high->TargetGraphic);
}

// Game input in Update sees this frame's UI results: whether the press is on UI, and the click.
class InputProbe : public ComponentOf<InputProbe, Behaviour> {
public:
    bool Clicked = false;
    std::vector<std::string> Seen;
    void Update() override {
        if (Input::GetMouseButtonDown(0)) {
            Seen.push_back(engine::UI::IsPointerOverUI() ? "press on ui" : "press on world");
        }
        if (Input::GetMouseButtonUp(0)) {
            Seen.push_back(Clicked ? "clicked" : "not clicked");
        }
        Clicked = false;
    }
};

TEST_F(UIButtonTest, UpdateSeesThePointerResultsOfItsOwnFrame) {
    UIButton* b = AddButton("b", {540, 960});
    auto* probe = Active().CreateObject("game input")->AddComponent<InputProbe>();
    b->OnClick.Add([probe] { probe->Clicked = true; });
    H.Step();
    Tap({540, 960});
    Tap({100, 100});
    EXPECT_EQ(probe->Seen, (std::vector<std::string>{"press on ui", "clicked", "press on world", "not clicked"}));
}

TEST_F(UIButtonTest, AStillPointerIsWalkedForAgainOnlyWhenTheUIChanges) {
    UIButton* b = AddButton("ok", {540, 960});
    UIButton* other = AddButton("other", {540, 400});
    Move({540, 960});
    H.Step(3);
    EXPECT_EQ(Take(), (Events{"ok:enter"}));
    const uint64_t walks = UI().PointerWalks();
    H.Step(5);
    EXPECT_EQ(UI().PointerWalks(), walks) << "nothing moved: the last walk's answer stands";
    EXPECT_TRUE(UI().IsPointerOverUI());

    // Each change that decides what is under the still pointer is seen on the next frame.
    struct Change {
        const char* What;
        std::function<void()> Apply;
        Events Expected;
        bool Over;
    };
    const Change changes[] = {
        {"the button slides away",
         [&] {
             R(*b).SetAnchoredPosition({540, 1500});
         },
         {"ok:exit"},
         false},
        {"another slides under",
         [&] {
             R(*other).SetAnchoredPosition({540, 960});
         },
         {"other:enter"},
         true},
        {"it stops taking touches",
         [&] { other->Object().GetComponent<UIImage>()->RaycastTarget = false; },
         {"other:exit"},
         false},
        {"the first comes back",
         [&] {
             R(*b).SetAnchoredPosition({540, 960});
         },
         {"ok:enter"},
         true},
        {"it turns half over",
         [&] {
             T(*b).SetLocalEulerAngles({0, 0, 90});
         },
         {},
         true},
        {"its image is switched off",
         [&] { b->Object().GetComponent<UIImage>()->Enabled = false; },
         {"ok:exit"},
         false},
        {"switched on again", [&] { b->Object().GetComponent<UIImage>()->Enabled = true; }, {"ok:enter"}, true},
        {"it is hidden", [&] { b->Object().SetActive(false); }, {}, false},
        {"the screen turns", [&] { Screen::SetSize(1920, 1080); }, {}, false},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.What);
        const uint64_t before = UI().PointerWalks();
        c.Apply();
        H.Step();
        EXPECT_EQ(UI().PointerWalks(), before + 1);
        EXPECT_EQ(Take(), c.Expected);
        EXPECT_EQ(UI().IsPointerOverUI(), c.Over);
    }

    // Over the same UI a moving pointer is tested against the last walk's targets: no walk, and
    // what lies under each new point is found; nor does a press, or an object outside the UI that
    // moves, need one.
    Screen::SetSize(1080, 1920);
    b->Object().SetActive(true);
    H.Step();
    EXPECT_EQ(Take(), (Events{"ok:enter"}));
    GameObject* brick = Active().CreateObject("brick");
    GameObject* part = Active().CreateObject("part", &brick->GetTransform());
    H.Step();
    const uint64_t before = UI().PointerWalks();
    const struct {
        Vec2 To;
        Events Expected;
        bool Over;
    } moves[] = {{{100, 100}, {"ok:exit"}, false}, {{540, 960}, {"ok:enter"}, true}, {{560, 980}, {}, true}};
    for (const auto& m : moves) {
        Move(m.To);
        brick->GetTransform().SetLocalPosition({m.To.x, m.To.y, 0});
        part->GetTransform().SetLocalScale({2, 2, 1});
        part->GetTransform().SetLocalScale({1, 1, 1});
        H.Step();
        EXPECT_EQ(Take(), m.Expected) << m.To.x << ", " << m.To.y;
        EXPECT_EQ(UI().IsPointerOverUI(), m.Over);
    }
    Press({560, 980});
    H.Step();
    EXPECT_EQ(Take(), (Events{"ok:down"}));
    EXPECT_EQ(UI().PointerWalks(), before);
}

// What moves over the UI without taking touches (a score flying up) needs no walk; what holds a
// button that takes them does, and the button's hover follows it.
TEST_F(UIButtonTest, OnlyMovesOfWhatHoldsATargetWalkForTheStillPointerAgain) {
    UIRect* row = UI::CreateRect(T(*m_Canvas), "row", {1080, 1920});
    AddButton("ok", {540, 960}, &row->GetTransform());
    UIImage* label = UI::CreateImage(T(*m_Canvas), "label", {300, 300});
    label->RaycastTarget = false;
    Move({540, 960});
    H.Step(2);
    EXPECT_EQ(Take(), (Events{"ok:enter"}));
    const uint64_t walks = UI().PointerWalks();
    for (float y : {-200.0f, 0.0f, 150.0f}) {
        R(*label).SetAnchoredPosition({0, y});
        H.Step();
    }
    EXPECT_EQ(UI().PointerWalks(), walks);
    EXPECT_EQ(Take(), Events{});
    R(*row).SetAnchoredPosition({0, 700});
    H.Step();
    EXPECT_EQ(UI().PointerWalks(), walks + 1);
    EXPECT_EQ(Take(), (Events{"ok:exit"}));
    EXPECT_FALSE(UI().IsPointerOverUI());
}

TEST_F(UIButtonTest, ClonesKeepTheSettingsButNotTheSubscribers) {
    UIButton* b = AddButton("b", {540, 960});
    b->Interactable = false;
    GameObject* copy = Active().Clone(b->Object(), &T(*m_Canvas));
    auto* cb = copy->GetComponent<UIButton>();
    ASSERT_NE(cb, nullptr);
    EXPECT_FALSE(cb->Interactable);
    EXPECT_EQ(cb->OnClick.Count(), 0);
    EXPECT_EQ(cb->TargetGraphic, copy->GetComponent<UIImage>());
    EXPECT_EQ(b->OnClick.Count(), 1);
}

} // namespace
} // namespace engine::testing
