// Builds the interface around the board: header and strip, shadow, end-of-game and continue panels.
// Positions are canvas units of the 1080 x 1920 screen; x values of the strip are the ones its
// slides go to and from (see UIController).
#include "game/scenes/HudScene.h"

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIFactory.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"
#include "game/art/GameArt.h"
#include "game/art/NoticeArt.h"
#include "game/core/EventObject.h"
#include "game/flow/GamePlayController.h"
#include "game/presentation/EventButton.h"
#include "game/presentation/NoticeView.h"
#include "game/presentation/SoundController.h"
#include "game/presentation/UIController.h"
#include "game/presentation/UIEffects.h"
#include "game/scenes/MainGameScene.h"

namespace KeloPuzzle {
namespace {

using engine::Color;
using engine::GameObject;
using engine::SpritePtr;
using engine::Transform;
using engine::UIImage;
using engine::UIRect;
using engine::UIText;
using engine::Vec2;

constexpr Color kCaption = Color{0.85f, 0.82f, 1.0f, 1.0f};
constexpr Color kInk = Color{0.07f, 0.05f, 0.19f, 1.0f};
constexpr Color kGold = Color{1.0f, 0.86f, 0.42f, 1.0f};
/// Over the game's interface (0), under the ads (AdOverlay::SORTING_ORDER).
constexpr int kNoticeSortingOrder = 500;

// Callers use the result at once without a null check, so the component must sit on an object that
// has a UIRect.
UIRect* RectOf(engine::Component* c) {
    return c->Object().GetComponent<UIRect>();
}

// A picture that lets touches through: RaycastTarget goes off here, and a caller whose image must
// stop touches, such as a panel's body, turns it on again afterwards.
UIImage* Image(Transform& parent, const char* name, Vec2 size, SpritePtr sprite, Vec2 at = {}) {
    UIImage* image = engine::UI::CreateImage(parent, name, size, std::move(sprite));
    image->RaycastTarget = false;
    RectOf(image)->SetAnchoredPosition(at);
    return image;
}

// A bold label with a shadow; only the outline can be left out. Outline and shadow are set in
// proportion to the font size, so small and large labels keep the same look.
UIText* Text(Transform& parent, const char* name, Vec2 size, const char* text, float font, Vec2 at,
             Color color = Color::White(), bool outline = true) {
    UIText* label = engine::UI::CreateText(parent, name, size, text, font);
    label->Bold = true;
    label->Tint = color;
    label->Outline = outline;
    label->OutlineColor = kInk;
    // At font 120 this gives an outline of 8.4 units, and the shadow below falls 7.2 units down;
    // at font 28 they are about 2 and 1.7.
    label->OutlineWidth = font * 0.07f;
    label->Shadow = true;
    label->ShadowColor = Color{0.0f, 0.0f, 0.05f, 0.45f};
    label->ShadowOffset = {0.0f, -font * 0.06f};
    RectOf(label)->SetAnchoredPosition(at);
    return label;
}

// An empty rect that draws nothing. Pieces parented to it move, scale and hide as one, which is
// what lets the game-over panel slide a caption, plate and value together.
UIRect* Group(Transform& parent, const char* name, Vec2 size, Vec2 at = {}) {
    UIRect* rect = engine::UI::CreateRect(parent, name, size);
    rect->SetAnchoredPosition(at);
    return rect;
}

/// A round or pill button that raises `event`, dips when clicked and plays the click.
engine::UIButton* Button(Transform& parent, const char* name, Vec2 size, SpritePtr sprite, const EventObject* event,
                         Vec2 at = {}) {
    engine::UIButton* button = engine::UI::CreateButton(parent, name, size, std::move(sprite));
    RectOf(button)->SetAnchoredPosition(at);
    auto* raise = button->Object().AddComponent<EventButton>();
    // The event is handed over as a pointer to an object the data holder owns, so the holder has
    // to outlive the button.
    raise->m_EventObj = event;
    raise->m_ImgBgButton = button->Object().GetComponent<UIImage>();
    raise->m_ScaleOnClick = 0.9f;
    return button;
}

// No size is given because Stretch fits the rect to its parent. The object is returned, not the
// rect, since the callers switch whole panels on and off.
GameObject* FullScreen(Transform& ui, const char* name) {
    UIRect* rect = engine::UI::CreateRect(ui, name);
    engine::UI::Stretch(*rect);
    return &rect->Object();
}

// [SECTION] Header and strip

void BuildHeader(Transform& ui, const GameArt& art, const EventsList& events, HudParts& out) {
    using MainGameLayout::HEADER_HEIGHT;
    UIImage* bar =
        engine::UI::CreateImage(ui, "Header", {MainGameLayout::REFERENCE_WIDTH, HEADER_HEIGHT}, art.HeaderBar);
    bar->RaycastTarget = false;
    UIRect* header = RectOf(bar);
    // Anchored to the top centre, so positions count from the screen's top edge and negative y is
    // down. Half the height down puts the bar's upper edge exactly on the screen's, whatever the
    // screen's height.
    header->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
    header->SetAnchoredPosition({0.0f, -HEADER_HEIGHT * 0.5f});
    out.Header = &header->Object();
    Transform& h = header->GetTransform();

    // One call fills two of the HUD's parts: the panel comes back as the result, the value label
    // through the pointer reference. The label is the panel's child, so it slides with it. The
    // plates are 340 wide: centred at -265 and 102 they cover -435 to -95 and -68 to 272, which
    // leaves a gap of 27 units.
    auto plate = [&h](const char* name, const SpritePtr& sprite, float x, UIText*& text) {
        UIImage* panel = Image(h, name, {340.0f, 132.0f}, sprite, {x, 4.0f});
        text = Text(panel->GetTransform(), "Value", {300.0f, 70.0f}, "0", 54.0f, {0.0f, -21.0f});
        return RectOf(panel);
    };
    out.PanelScoreHeader = plate("PanelScore", art.HeaderScore, -265.0f, out.TextScoreHeader);
    out.PanelBestScoreHeader = plate("PanelBestScore", art.HeaderBest, 102.0f, out.TextBestScoreHeader);
    // The helper makes both values white, so the best score gets its gold afterwards.
    out.TextBestScoreHeader->Tint = kGold;

    // The strip's buttons wait folded under the settings button.
    out.BtnReplay =
        RectOf(Button(h, "BtnReplay", {140.0f, 140.0f}, art.Icons.Replay, events.REPLAY_ON_HEADER, {365.0f, 0.0f}));
    // The button has no sprite of its own. Its image is only the touch area, and the two faces are
    // children that let touches through to it.
    engine::UIButton* sound = Button(h, "BtnSound", {140.0f, 140.0f}, nullptr, events.BUTTON_SOUND, {365.0f, 0.0f});
    UIImage* soundHit = sound->Object().GetComponent<UIImage>();
    soundHit->Tint = Color::Clear(); // takes the touches; the faces below show
    out.BtnSound = RectOf(sound);
    out.SoundOn = &Image(sound->GetTransform(), "On", {140.0f, 140.0f}, art.Icons.SoundOn)->Object();
    out.SoundOff = &Image(sound->GetTransform(), "Off", {140.0f, 140.0f}, art.Icons.SoundOff)->Object();
    // Both faces lie on the same spot, so just one starts active. ConfigureSoundController hands
    // the pair to the sound controller.
    out.SoundOff->SetActive(false);
    // The tutorial replay and the hint switch (their clicks are wired to the interface controller).
    out.BtnTutorial = RectOf(engine::UI::CreateButton(h, "BtnTutorial", {140.0f, 140.0f}, art.Icons.Tutorial));
    out.BtnTutorial->SetAnchoredPosition({370.0f, 0.0f});
    // Made by the factory and not by the Button helper, so like the tutorial button it carries no
    // EventButton and raises no event. ConfigureUIController gives both their clicks.
    engine::UIButton* hintButton = engine::UI::CreateButton(h, "BtnHint", {140.0f, 140.0f}, art.Icons.HintOn);
    out.BtnHint = RectOf(hintButton);
    out.BtnHint->SetAnchoredPosition({370.0f, 0.0f});
    // Order matters to whoever indexes this: the picture for hints on comes first, the one for off
    // second.
    out.HintSprites = {art.Icons.HintOn, art.Icons.HintOff};
    // Every strip button says what it does, in a line under it.
    const std::pair<UIRect*, const char*> labels[] = {
        {out.BtnReplay, "Restart"}, {out.BtnSound, "Sound"}, {out.BtnTutorial, "Tutorial"}, {out.BtnHint, "Hints"}};
    // As a child of its button the caption folds, slides and hides with it. The line is 40 high
    // and centred 88 below the button's centre, so it starts at 68, right at the lower edge of the
    // 140 unit button.
    for (const auto& [button, caption] : labels) {
        Text(button->GetTransform(), "Label", {180.0f, 40.0f}, caption, 28.0f, {0.0f, -88.0f});
    }
    // Folded means two things at once: scale zero and inactive. Unfolding a button has to undo
    // both, or it stays unseen.
    for (UIRect* folded : {out.BtnReplay, out.BtnSound, out.BtnTutorial, out.BtnHint}) {
        folded->GetTransform().SetLocalScale({0.0f, 0.0f, 0.0f});
        folded->Object().SetActive(false);
    }

    // Created after the strip's buttons so that it draws over them while they slide out from
    // behind it. Its x matches that of the tutorial and hint buttons, and is 5 units off the other
    // two.
    engine::UIButton* settings =
        Button(h, "BtnSetting", {140.0f, 140.0f}, art.Icons.Settings, events.BUTTON_SETTING, {370.0f, 0.0f});
    out.BtnPauseImg = settings->Object().GetComponent<UIImage>();
    // The gear is first and the cross second, the same order of normal and alternate picture as in
    // HintSprites.
    out.BtnPauseSprites = {art.Icons.Settings, art.Icons.Close};
}

// [SECTION] Game-over panel

void BuildGameOver(Transform& ui, const GameArt& art, const EventsList& events, HudParts& out) {
    // The pieces below are siblings under the panel, not children of the body, so that each can
    // slide by itself. The order of the calls is also the drawing order: the body has to come
    // first or it would cover the rest.
    GameObject* panel = FullScreen(ui, "PanelGameOver");
    out.PanelGameOver = panel;
    Transform& p = panel->GetTransform();

    UIImage* body = Image(p, "Body", {900.0f, 1100.0f}, art.Panel, {0.0f, -20.0f});
    body->RaycastTarget = true; // touches on the panel stay on it
    // The list ends up as body, title, score, best, buttons. The slide-in works from this list, so
    // moving a push_back changes the animation as well as the layout.
    out.GameOverAnimObjs.push_back(RectOf(body));

    // Pieces slide in from alternating sides, top to bottom.
    UIRect* title = RectOf(Image(p, "Title", {760.0f, 190.0f}, art.RibbonGameOver, {0.0f, 540.0f}));
    out.GameOverAnimObjs.push_back(title);

    UIRect* score = Group(p, "Score", {640.0f, 330.0f}, {0.0f, 230.0f});
    Transform& s = score->GetTransform();
    Text(s, "Caption", {600.0f, 60.0f}, "SCORE", 44.0f, {0.0f, 120.0f}, kCaption, false);
    Image(s, "Plate", {640.0f, 190.0f}, art.ScorePlate, {0.0f, -10.0f});
    out.TextScoreGO = Text(s, "Value", {600.0f, 150.0f}, "0", 120.0f, {0.0f, -14.0f});
    // Draws nothing: it marks a place at the upper right of the score plate, and being the score's
    // child it keeps that place while the group slides.
    GameObject* spot = &Group(s, "RecordSpot", {10.0f, 10.0f}, {245.0f, 118.0f})->Object();
    out.GameOverAnimObjs.push_back(score);

    UIRect* best = Group(p, "Best", {640.0f, 260.0f}, {0.0f, -95.0f});
    Transform& b = best->GetTransform();
    UIImage* cup = Image(b, "Cup", {170.0f, 170.0f}, art.Cup, {-205.0f, -10.0f});
    // ConfigureUIController finds this component again through out.Cup, so it must be on the same
    // object that is stored there.
    cup->Object().AddComponent<UIRingAnimation>();
    out.Cup = &cup->Object();
    Text(b, "Caption", {400.0f, 60.0f}, "BEST", 44.0f, {60.0f, 45.0f}, kCaption, false);
    out.TextBestScoreGO = Text(b, "Value", {420.0f, 100.0f}, "0", 80.0f, {60.0f, -35.0f}, kGold);
    out.GameOverAnimObjs.push_back(best);
    // Cup first, record spot second; the interface controller receives them in this order.
    out.GameOverIconsScore = {out.Cup, spot};

    UIRect* buttons = Group(p, "Buttons", {820.0f, 220.0f}, {0.0f, -390.0f});
    Transform& row = buttons->GetTransform();
    Button(row, "BtnRank", {150.0f, 150.0f}, art.Icons.Rank, events.BUTTON_RANK, {-300.0f, 0.0f});
    // The replay button is larger than its neighbours, hence the uneven x values: it covers -185
    // to 25, which leaves 40 units to the rank button, ending at -225, and 35 to the rate button,
    // starting at 60.
    Button(row, "BtnReplay", {210.0f, 210.0f}, art.Icons.Play, events.REPLAY_IN_GAMEOVER, {-80.0f, 0.0f});
    Button(row, "BtnRate", {150.0f, 150.0f}, art.Icons.Rate, events.BUTTON_RATE, {135.0f, 0.0f});
    Button(row, "BtnShare", {150.0f, 150.0f}, art.Icons.Share, events.BUTTON_SHARE, {310.0f, 0.0f});
    out.GameOverAnimObjs.push_back(buttons);

    // Over the pieces: the record's backdrop, its stars and the badge itself.
    out.BlackBG = engine::UI::CreateImage(p, "BlackBG", {}, art.White, Color{0.03f, 0.02f, 0.1f, 0.78f});
    // Created with an empty size, so without this stretch the backdrop would cover nothing.
    engine::UI::Stretch(*RectOf(out.BlackBG));
    out.BlackBG->Object().SetActive(false);

    // Same parent and same offset as RecordSpot, so the burst is centred on that mark and follows
    // the score group.
    GameObject* stars = &Group(s, "Stars", {10.0f, 10.0f}, {245.0f, 118.0f})->Object();
    // All twelve start on top of one another at the centre of the group; UIStarBurst, added to
    // their parent below, has them as its children.
    for (int i = 0; i < 12; ++i) {
        Image(stars->GetTransform(), "Star", {64.0f, 64.0f}, art.BurstStar);
    }
    stars->AddComponent<UIStarBurst>();
    stars->SetActive(false);
    out.StarEffect = stars;

    // A child of the panel and not of the score group, so the group's slide and scale do not touch
    // it. It starts at the panel's centre.
    UIImage* badge = Image(p, "RecordBadge", {560.0f, 190.0f}, art.NewRecord);
    badge->Object().SetActive(false);
    out.HighScoreEff = &badge->GetTransform();
    // Hides the panel as a whole. The backdrop, stars and badge were also switched off one by one,
    // so showing the panel does not bring them up: each has to be switched on for itself.
    panel->SetActive(false);
}

// [SECTION] High-score and continue panels

void BuildHighScore(Transform& ui, const GameArt& art, const EventsList& events, HudParts& out) {
    GameObject* panel = FullScreen(ui, "PanelHighScore");
    out.PanelHighScore = panel;
    UIImage* body = Image(panel->GetTransform(), "Body", {900.0f, 1100.0f}, art.Panel, {0.0f, -20.0f});
    body->RaycastTarget = true;
    // Unlike on the game-over panel, everything here hangs from the body, so the card is one piece
    // and every position counts from its centre.
    Transform& b = body->GetTransform();
    Image(b, "Rays", {640.0f, 640.0f}, art.Rays, {0.0f, 250.0f});
    Image(b, "Cup", {280.0f, 280.0f}, art.Cup, {0.0f, 250.0f});
    // The body is 1100 high, so its top edge is at 550. A ribbon 190 high centred at 560 covers
    // 465 to 655 and straddles that edge.
    Image(b, "Title", {760.0f, 190.0f}, art.RibbonHighScore, {0.0f, 560.0f});
    Text(b, "Caption", {700.0f, 60.0f}, "NEW BEST SCORE", 44.0f, {0.0f, 40.0f}, kCaption, false);
    Image(b, "Plate", {640.0f, 190.0f}, art.ScorePlate, {0.0f, -110.0f});
    // Created after the plate so that the number draws on top of it.
    out.TextBestScoreHighScore = Text(b, "Value", {600.0f, 150.0f}, "0", 120.0f, {0.0f, -114.0f}, kGold);
    Button(b, "BtnRate", {150.0f, 150.0f}, art.Icons.Rate, events.BUTTON_RATE, {-240.0f, -380.0f});
    // The header, the game-over panel and this panel each raise their own replay event, so a
    // listener can tell where the restart came from.
    Button(b, "BtnReplay", {210.0f, 210.0f}, art.Icons.Play, events.REPLAY_IN_HIGHSCORE, {0.0f, -380.0f});
    Button(b, "BtnShare", {150.0f, 150.0f}, art.Icons.Share, events.BUTTON_SHARE, {240.0f, -380.0f});
    panel->SetActive(false);
}

void BuildContinue(Transform& ui, const GameArt& art, const EventsList& events, HudParts& out) {
    GameObject* panel = FullScreen(ui, "PanelContinue");
    out.PanelContinue = panel;
    UIImage* body = Image(panel->GetTransform(), "Body", {860.0f, 1000.0f}, art.Panel, {0.0f, -20.0f});
    body->RaycastTarget = true;
    Transform& b = body->GetTransform();
    // This is the whole card. The flow controller gets it beside the full-screen panel, so the
    // card can be moved or scaled without the panel.
    out.PanelContinueContent = b.Object().GetComponent<engine::UIRect>();
    Image(b, "Title", {760.0f, 190.0f}, art.RibbonContinue, {0.0f, 510.0f});
    out.ScoreContinueText = Text(b, "Score", {600.0f, 90.0f}, "0", 64.0f, {0.0f, 400.0f}, kCaption, false);
    out.CountdownSprites = art.CountdownDigits;
    // Opens on the last digit sprite in the list. The empty check is needed because back() on an
    // empty vector is undefined; with no digits the image is created without a sprite.
    out.ImgCountdown = Image(b, "Countdown", {260.0f, 260.0f},
                             art.CountdownDigits.empty() ? nullptr : art.CountdownDigits.back(), {0.0f, 230.0f});
    UIText* offer = Text(b, "Offer", {700.0f, 160.0f}, "Watch a video and\nfive rows clear away", 46.0f, {0.0f, -10.0f},
                         kCaption, false);
    offer->Wrap = true;
    Button(b, "BtnContinue", {230.0f, 230.0f}, art.Icons.Play, events.BUTTON_CONTINUE, {0.0f, -230.0f});
    // No sprite and a clear tint: only the words show, but the full 420 by 100 area takes the
    // touch. The label is slightly faded to weigh less than the continue button.
    engine::UIButton* no =
        Button(b, "BtnNoContinue", {420.0f, 100.0f}, nullptr, events.BUTTON_NO_CONTINUE, {0.0f, -410.0f});
    no->Object().GetComponent<UIImage>()->Tint = Color::Clear();
    Text(no->GetTransform(), "Label", {420.0f, 80.0f}, "No thanks", 44.0f, {}, Color{1.0f, 1.0f, 1.0f, 0.8f}, false);
    panel->SetActive(false);
}

} // namespace

// Creation order is stacking order: the shadow comes after the header and before the panels, so it
// darkens the one and not the others. The parts returned are mostly plain pointers into the scene
// and own nothing there. The Configure functions below read them, so this has to run first and the
// parts must not be used once the interface is gone.
HudParts BuildHud(Transform& ui, const GameArt& art, const EventsList& events) {
    HudParts out;
    BuildHeader(ui, art, events, out);

    // White at alpha zero: switching the object on is not enough to darken the screen, the alpha
    // has to be raised as well.
    out.Shadow = engine::UI::CreateImage(ui, "BGShadow", {}, art.Shade, Color{1.0f, 1.0f, 1.0f, 0.0f});
    engine::UI::Stretch(*RectOf(out.Shadow));
    out.Shadow->Object().SetActive(false); // takes every touch while it shows

    BuildGameOver(ui, art, events, out);
    BuildHighScore(ui, art, events, out);
    BuildContinue(ui, art, events, out);

    // Built last so that it draws over whatever it is placed around; as it lets touches through,
    // the control under it can still be pressed.
    UIImage* ring = Image(ui, "FocusRing", {230.0f, 230.0f}, art.RingParticle);
    ring->Tint = kGold;
    ring->Object().SetActive(false);
    out.FocusRing = RectOf(ring);
    return out;
}

// Puts the notice on a canvas of its own, because its sorting order must differ from the rest of
// the interface. The view keeps the address of strings, so the caller's object has to live as long
// as the view; art is needed only during this call.
NoticeView* BuildNoticeBanner(engine::Scene& scene, const GameArt& art, const StringData& strings) {
    using MainGameLayout::HEADER_HEIGHT;
    engine::Canvas* canvas = engine::UI::CreateCanvas(
        scene, "NoticeCanvas", {MainGameLayout::REFERENCE_WIDTH, MainGameLayout::REFERENCE_HEIGHT}, 1.0f);
    canvas->SortingOrder = kNoticeSortingOrder;
    Transform& root = canvas->GetTransform();
    // Starts without a picture: the view gets one for each text through m_DrawCard.
    UIImage* card =
        engine::UI::CreateImage(root, "NoticeCard", {NOTICE_CARD_WIDTH, NOTICE_CARD_HEIGHT}, nullptr, Color::White());
    card->RaycastTarget = true; // taps on the card stay on it
    UIRect* rect = RectOf(card);
    rect->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
    engine::UIButton* close =
        engine::UI::CreateButton(card->GetTransform(), "BtnClose", {112.0f, 112.0f}, art.Icons.Close);
    // The right end of the card is kept free for this button. It is centred in that strip, then
    // moved 4 units inwards and 6 up.
    RectOf(close)->SetAnchoredPosition({NOTICE_CARD_WIDTH * 0.5f - NOTICE_CLOSE_ROOM * 0.5f - 4.0f, 6.0f});

    auto* view = canvas->Object().AddComponent<NoticeView>();
    view->m_Card = card;
    view->m_Close = close;
    // Just under the header, over the board's top rows; hidden above the screen.
    view->m_ShownY = -(HEADER_HEIGHT + 10.0f + NOTICE_CARD_HEIGHT * 0.5f);
    // Positive y is above the screen's top edge. Half the card plus 20 leaves its lower edge 20
    // units clear of the screen, while the shown position puts its upper edge 10 units below the
    // header.
    view->m_HiddenY = NOTICE_CARD_HEIGHT * 0.5f + 20.0f;
    // Placed at the hidden height straight away, so the blank card is not seen before the first
    // notice.
    rect->SetAnchoredPosition({0.0f, view->m_HiddenY});
    view->m_Strings = &strings;
    view->m_DrawCard = [](std::string_view text) { return DrawNoticeCard(text); };
    return view;
}

// Only hands over pointers and a copy of the digit sprites. The panel, the countdown image and the
// digits also go to the interface controller, so both work on the same objects.
void ConfigureGamePlayController(GamePlayController& flow, const HudParts& parts) {
    flow.m_PanelContinue = parts.PanelContinue;
    flow.m_PanelContinueContent = parts.PanelContinueContent;
    flow.m_ScoreContinueTxt = parts.ScoreContinueText;
    flow.m_ImgTimeContinue = parts.ImgCountdown;
    flow.timeNumbers = parts.CountdownSprites;
}

// Call it once for each interface: every run adds another handler to the tutorial and hint
// buttons, so after a second run one click would call the controller twice. The star, cup and
// those two buttons may be null and are then passed over; other parts are stored as they come.
void ConfigureUIController(UIController& ui, const HudParts& parts) {
    ui.panelGameOver = parts.PanelGameOver;
    ui.panelHighScore = parts.PanelHighScore;
    ui.gameoverAnimObjs = parts.GameOverAnimObjs;
    ui.gameoverIconsScore = parts.GameOverIconsScore;
    ui.starEffect = parts.StarEffect ? parts.StarEffect->GetComponent<UIStarBurst>() : nullptr;
    ui.iconAnim = parts.Cup ? parts.Cup->GetComponent<UIRingAnimation>() : nullptr;
    ui.m_TextScoreHeader = parts.TextScoreHeader;
    ui.m_TextBestScoreHeader = parts.TextBestScoreHeader;
    ui.m_TextScoreGO = parts.TextScoreGO;
    ui.m_TextBestScoreGO = parts.TextBestScoreGO;
    ui.m_TextBestScoreHighScore = parts.TextBestScoreHighScore;
    ui.m_BGShadow = parts.Shadow;
    ui.m_blackBG = parts.BlackBG;
    ui.m_highscoreEff = parts.HighScoreEff;
    ui.m_TimeUI = 0.3f;
    ui.m_PanelBestScoreHeader = parts.PanelBestScoreHeader;
    ui.m_PanelScoreHeader = parts.PanelScoreHeader;
    ui.m_BtnReplay = parts.BtnReplay;
    ui.m_BtnSound = parts.BtnSound;
    ui.m_BtnTutorial = parts.BtnTutorial;
    ui.m_BtnHint = parts.BtnHint;
    ui.m_HintSprites = parts.HintSprites;
    // The click handlers below hold this plain pointer, so the controller must live as long as its
    // buttons can be clicked.
    UIController* controller = &ui;
    if (parts.BtnTutorial != nullptr) {
        if (auto* button = parts.BtnTutorial->Object().GetComponent<engine::UIButton>()) {
            button->OnClick.Add([controller] { controller->ReplayTutorial(); });
        }
    }
    if (parts.BtnHint != nullptr) {
        if (auto* button = parts.BtnHint->Object().GetComponent<engine::UIButton>()) {
            button->OnClick.Add([controller] { controller->ToggleHint(); });
        }
    }
    ui.m_BtnPauseImg = parts.BtnPauseImg;
    ui.m_BtnPauseSprites = parts.BtnPauseSprites;
    ui.panelContinue = parts.PanelContinue;
    ui.m_ImgCountdown = parts.ImgCountdown;
    ui.m_CountdownSprites = parts.CountdownSprites;
    ui.m_FocusRing = parts.FocusRing;
    ui.m_Header = parts.Header;
}

// Effects, counting tick and music each get a source on a child object of their own, so that
// setting one's clip or stopping it leaves the others alone. The two faces of the sound button
// come from the HUD, which therefore has to be built before this.
void ConfigureSoundController(engine::Scene& scene, SoundController& sound, const GameSounds& sounds,
                              const HudParts& parts) {
    Transform& t = sound.Object().GetTransform();
    sound.m_AudioSource = scene.CreateObject("Effects", &t)->AddComponent<engine::AudioSource>();
    sound.m_NumberCount = scene.CreateObject("CountTick", &t)->AddComponent<engine::AudioSource>();
    engine::AudioSource* music = scene.CreateObject("Music", &t)->AddComponent<engine::AudioSource>();
    music->Clip = sounds.Music;
    music->Loop = true;
    // The music needs no call to start it: with Loop it begins when its source wakes and goes on
    // until something stops it.
    music->PlayOnAwake = true;
    sound.m_MusicSource = music;
    sound.m_AudioClipsNormal = sounds.Normal;
    sound.m_AudioClearLine = sounds.ClearLine;
    sound.m_AudioClearLine2 = sounds.ClearLine2;
    sound.m_AudioClearLineGray = sounds.ClearLineGray;
    sound.m_AudioNumberCount = sounds.NumberCount;
    sound.m_ButtonSoundOn = parts.SoundOn;
    sound.m_ButtonSoundOff = parts.SoundOff;
}

} // namespace KeloPuzzle
