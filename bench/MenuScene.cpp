// The generated menu scene and its scripts: a controller that moves a cursor by the input axes,
// panel faders and button pulses that ease values a little every frame.
#include "bench/MenuScene.hpp"

#include <algorithm>

namespace bench {

using core::Json;

namespace {

// Moves the cursor by the axes and remembers the last selected choice.
class MenuController : public core::Script {
  public:
    static const core::ScriptType& Type();
    // Filled from the scene's path "Canvas/Cursor"; while it resolves to no object, OnFrame moves
    // nothing.
    core::ObjectRef cursor;
    // Canvas units per second at a full axis.
    float speed = 400.0f;
    // Bounds both axes to -limit..limit around the anchor. It must not be negative, because
    // std::clamp needs its low bound no higher than its high one.
    float limit = 600.0f;
    // Stays -1 until a first click, since real choices start at 0.
    int selected = -1;

    void OnFrame() override {
        core::Engine& engine = GetEngine();
        float dt = engine.GetTime().deltaTime;
        float h = engine.GetInput().GetAxis("Horizontal");
        float v = engine.GetInput().GetAxis("Vertical");
        if (core::Object* c = cursor.Get()) {
            core::Vec2& p = c->Rect().anchoredPosition;
            // Scaling by the frame time keeps the speed independent of the frame rate: a full axis
            // at speed 400 and a 0.02 s frame adds 8, so 596 becomes 604 and is clamped to 600.
            p.x = std::clamp(p.x + h * speed * dt, -limit, limit);
            p.y = std::clamp(p.y + v * speed * dt, -limit, limit);
        }
    }
    // Reached by its name "Select" from the onClick entry that MenuButton writes, with the
    // button's choice as argument.
    void Select(int choice) { selected = choice; }
};

const core::ScriptType& MenuController::Type() {
    // Built on the first call and shared afterwards. The quoted names are the ones the generated
    // JSON uses, so a rename has to be made in both places.
    static const core::ScriptType t = core::ScriptClass<MenuController>("MenuController")
                                          .Field("cursor", &MenuController::cursor)
                                          .Field("speed", &MenuController::speed)
                                          .Field("limit", &MenuController::limit)
                                          .Op("Select", &MenuController::Select)
                                          .Build();
    return t;
}

// Eases the panel's image towards a target opacity and its scale back to one.
class PanelFader : public core::Script {
  public:
    static const core::ScriptType& Type();
    float targetAlpha = 1.0f;
    float rate = 6.0f;

    void OnFrame() override {
        float dt = GetEngine().GetTime().deltaTime;
        core::Object& o = GetObject();
        // The image is optional: a panel without one still has its scale eased below.
        if (core::Image* image = o.Get<core::Image>()) {
            image->color.a = core::ApproachByRate(image->color.a, targetAlpha, dt, rate);
        }
        core::Vec2& scale = o.Rect().localScale;
        scale.x = core::ApproachByRate(scale.x, 1.0f, dt, rate);
        scale.y = core::ApproachByRate(scale.y, 1.0f, dt, rate);
    }
    // Changes only the target; OnFrame moves the opacity there over the following frames.
    void FadeTo(float alpha) { targetAlpha = alpha; }
};

const core::ScriptType& PanelFader::Type() {
    static const core::ScriptType t = core::ScriptClass<PanelFader>("PanelFader")
                                          .Field("targetAlpha", &PanelFader::targetAlpha)
                                          .Field("rate", &PanelFader::rate)
                                          .Op("FadeTo", &PanelFader::FadeTo)
                                          .Build();
    return t;
}

// Makes a button breathe: a routine flips it between lit and unlit, the frame hook eases the
// scale towards the current look.
class ButtonPulse : public core::Script {
  public:
    static const core::ScriptType& Type();
    // Seconds between two flips, so a full cycle of lit and unlit takes two periods, about 0.8 s
    // at 0.4.
    float period = 0.4f;
    float grow = 1.08f;
    bool lit = false;

    void OnSceneStart() override { StartRoutine(Blink()); }
    void OnFrame() override {
        float dt = GetEngine().GetTime().deltaTime;
        core::Object& o = GetObject();
        const core::Button* button = o.Get<core::Button>();
        // A button that is missing or cannot be clicked heads for normal size even while lit, so
        // only a usable button grows.
        float goal = lit && button && button->CanBeClicked() ? grow : 1.0f;
        core::Vec2& scale = o.Rect().localScale;
        scale.x = core::ApproachByRate(scale.x, goal, dt, 10.0f);
        scale.y = core::ApproachByRate(scale.y, goal, dt, 10.0f);
    }
    core::Routine Blink() {
        // The loop has no exit of its own. The wait hands control back each round; without it the
        // first run would never return. The period is read anew each time, so a changed value
        // counts from the next wait.
        for (;;) {
            co_await core::WaitSeconds{period};
            lit = !lit;
        }
    }
};

const core::ScriptType& ButtonPulse::Type() {
    static const core::ScriptType t = core::ScriptClass<ButtonPulse>("ButtonPulse")
                                          .Field("period", &ButtonPulse::period)
                                          .Field("grow", &ButtonPulse::grow)
                                          .Op("Blink", &ButtonPulse::Blink)
                                          .Build();
    return t;
}

Json Rect(Json position, Json size) {
    return {{"position", std::move(position)}, {"size", std::move(size)}};
}

Json Stretch() {
    return {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"size", {0, 0}}};
}

Json Label(const std::string& name, const std::string& text, int fontSize) {
    return {{"name", name},
            {"rect", Rect({0, 0}, {160, 40})},
            {"text", {{"text", text}, {"fontSize", fontSize}, {"alignment", "center"}}}};
}

Json MenuButton(int panel, int index, bool pulsed, bool hidden) {
    // The id is unique while a panel has at most 100 buttons: panel 3, button 2 gives 302. The
    // same number goes into the click argument and the label.
    int choice = panel * 100 + index;
    Json button = {
        {"name", "Button" + std::to_string(index)},
        {"rect", Rect({0, 0}, {180, 56})},
        {"image", {{"picture", "ui/button"}, {"color", "#3a7bd5"}}},
        {"button",
         {{"onClick", Json::array({{{"target", "Canvas"},
                                    {"script", "MenuController"},
                                    {"op", "Select"},
                                    {"arg", choice}}})}}},
        {"children",
         Json::array({Label("Label", "Pilihan " + std::to_string(choice), 24),
                      {{"name", "Icon"},
                       {"rect", Rect({-70, 0}, {40, 40})},
                       {"image", {{"picture", "ui/icon"}, {"preserveAspect", true}}}}})}};
    if (hidden) button["active"] = false;
    if (pulsed) {
        // The period grows with the panel, 0.30 s for panel 0 and 0.35 s for panel 5, so the
        // pulses drift apart instead of all flipping together.
        button["scripts"] =
            Json::array({{{"type", "ButtonPulse"},
                          {"fields", {{"period", 0.3 + 0.01 * panel}, {"grow", 1.08}}}}});
    }
    return button;
}

Json Panel(const MenuShape& shape, int panel) {
    Json buttons = Json::array();
    for (int b = 0; b < shape.buttonsPerPanel; ++b) {
        // At most one pulse per panel, on its first button; ScriptCount relies on this.
        bool pulsed = b == 0 && panel < shape.pulsedPanels;
        // Odd panels hide their last button. The button is still in the scene, so ObjectCount
        // includes it.
        bool hidden = b == shape.buttonsPerPanel - 1 && panel % 2 == 1;
        buttons.push_back(MenuButton(panel, b, pulsed, hidden));
    }
    // Panels fill rows of six, 200 units apart, each row 120 lower: panel 7 lands at x -300, y 80.
    Json out = {
        {"name", "Panel" + std::to_string(panel)},
        {"rect", Rect({-500 + 200 * (panel % 6), 200 - 120 * (panel / 6)}, {190, 420})},
        {"image", {{"picture", "ui/panel"}, {"color", {0.95, 0.95, 0.9, 0.8}}}},
        {"scripts",
         Json::array({{{"type", "PanelFader"}, {"fields", {{"targetAlpha", 1.0}, {"rate", 6}}}}})},
        {"children",
         Json::array({Label("Title", "Tahap " + std::to_string(panel + 1), 32),
                      {{"name", "Grid"},
                       {"rect", Stretch()},
                       {"grid", {{"cellSize", {180, 56}}, {"spacing", {0, 8}}, {"columns", 1}}},
                       {"children", std::move(buttons)}}})}};
    // Zero or less turns hiding off, and the test also keeps the remainder from dividing by zero.
    // A value of 4 hides panels 3, 7, 11 and so on.
    if (shape.hiddenPanelEvery > 0 &&
        panel % shape.hiddenPanelEvery == shape.hiddenPanelEvery - 1) {
        out["active"] = false;
    }
    return out;
}

}  // namespace

MenuShape MenuWithPanels(int panels) {
    MenuShape shape;
    shape.panels = panels;
    // Multiplying first matters in whole numbers: 10 panels give 220 / 27 = 8, while 22 / 27 alone
    // would be 0.
    shape.pulsedPanels = panels * 22 / 27;
    return shape;
}

// Must follow every change to MenuSceneJson, as CheckShape compares it with the loaded scene. The
// sum is canvas, cursor, header with two labels, panels, footer and hints: 2 panels of 4 buttons
// and 3 hints make 1 + 1 + 3 + 30 + 1 + 3 = 39. Hidden objects count too.
int ObjectCount(const MenuShape& s) {
    int perPanel = 3 + 3 * s.buttonsPerPanel;  // panel, title, grid; each button with two children
    return 1 + 1 + 3 + s.panels * perPanel + 1 + s.footerHints;
}

// One controller, a fader per panel and a pulse per pulsed panel, given at least one button in
// each. The minimum covers a shape asking for more pulses than panels: 2 panels with 5 pulsed make
// 1 + 2 + 2 = 5.
int ScriptCount(const MenuShape& s) {
    return 1 + s.panels + std::min(s.pulsedPanels, s.panels);
}

std::string MenuSceneJson(const MenuShape& shape) {
    Json children = Json::array();
    children.push_back({{"name", "Cursor"},
                        {"rect", Rect({0, 0}, {24, 24})},
                        {"image", {{"picture", "ui/cursor"}}}});
    children.push_back(
        {{"name", "Header"},
         {"rect", Rect({0, 320}, {1280, 80})},
         {"image", {{"color", "#20304a"}}},
         {"children", Json::array({Label("Title", "Bijak", 48), Label("Score", "0", 32)})}});
    for (int p = 0; p < shape.panels; ++p) children.push_back(Panel(shape, p));
    Json hints = Json::array();
    for (int h = 0; h < shape.footerHints; ++h)
        hints.push_back(Label("Hint" + std::to_string(h), "Petua", 18));
    children.push_back({{"name", "Footer"},
                        {"rect", Rect({0, -330}, {1280, 60})},
                        {"children", std::move(hints)}});

    // Buttons target "Canvas" and the controller finds its cursor at "Canvas/Cursor", so these
    // object names have to stay in step with those strings.
    Json canvas = {
        {"name", "Canvas"},
        {"rect", Stretch()},
        {"scripts",
         Json::array(
             {{{"type", "MenuController"},
               {"fields", {{"cursor", "Canvas/Cursor"}, {"speed", 400}, {"limit", 600}}}}})},
        {"children", std::move(children)}};
    Json scene = {{"canvas", {1280, 720}}, {"objects", Json::array({std::move(canvas)})}};
    return scene.dump(2);
}

// Registers the three script types and four picture keys that the generated scene names, so it
// belongs before LoadMenu.
void PrepareEngine(core::Engine& engine) {
    engine.Scripts().Add(MenuController::Type());
    engine.Scripts().Add(PanelFader::Type());
    engine.Scripts().Add(ButtonPulse::Type());
    for (const char* key : {"ui/button", "ui/icon", "ui/panel", "ui/cursor"}) {
        engine.GetResources().Add(core::AssetKind::Picture, key);
    }
}

Census TakeCensus(core::Engine& engine) {
    Census c;
    engine.GetWorld().ForEach([&](core::Object& o) {
        ++c.objects;
        c.scripts += o.Scripts().size();
        // An object counts as shown only if its ancestors are active too, so the children of a
        // hidden panel are left out here but still counted in the total.
        if (o.ActiveInHierarchy()) ++c.shownObjects;
    });
    return c;
}

// Returns an empty string when both totals match, otherwise a message with the found and expected
// numbers. How many objects are shown is not compared.
std::string CheckShape(core::Engine& engine, const MenuShape& shape) {
    Census c = TakeCensus(engine);
    auto objects = static_cast<std::size_t>(ObjectCount(shape));
    auto scripts = static_cast<std::size_t>(ScriptCount(shape));
    if (c.objects == objects && c.scripts == scripts) return {};
    return "the scene holds " + std::to_string(c.objects) + " objects and " +
           std::to_string(c.scripts) + " scripts, the shape makes " + std::to_string(objects) +
           " and " + std::to_string(scripts);
}

std::string FirstError(core::Engine& engine) {
    for (const auto& line : engine.GetLog().Lines()) {
        if (line.level == core::LogLevel::Error) return line.text;
    }
    return {};
}

// The text must come from MenuSceneJson with this same shape, because the expected totals are
// worked out from the shape and not from the text. A failed load reports the log's first error
// instead of the counts.
std::string LoadMenu(core::Engine& engine, const MenuShape& shape, const std::string& text) {
    engine.GetResources().AddSceneText("Menu", text);
    if (!engine.LoadSceneNow("Menu")) return FirstError(engine);
    return CheckShape(engine, shape);
}

}  // namespace bench
