/*
 * Feeds controller JSON to LoadAnimationController and checks both the asset it returns and the
 * error text it fills in. Each test goes through Load, which fixes the file name and the picture
 * lookup, so no files on disk are needed. One test reads a single document that uses many features
 * and compares the parsed parts; the other runs a table of documents that must be refused and
 * compares the messages. Messages are part of the contract: they give the file, usually the path
 * to the field, then the problem.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/assets/AnimationJson.h"

using namespace Platform;

namespace {

// Picture lookup handed to the loader. It knows a single path and returns null for the others,
// which is how the table below reaches the "no picture" message for pictures/moon.svg.
std::shared_ptr<const Picture> OnlyStar(const std::string& path) {
    if (path != "pictures/star.svg")
        return nullptr;
    auto p = std::make_shared<Picture>();
    p->path = path;
    return p;
}

// The fixed name popup.anim.json comes back as the asset's path and starts each error message, so
// changing it here means changing the expected texts too. A refused document gives a null pointer
// with the reason in error.
std::shared_ptr<AnimationControllerAsset> Load(const std::string& json, std::string& error) {
    return LoadAnimationController(json, "popup.anim.json", OnlyStar, error);
}

// Fields the document leaves out matter as much as those it sets: the first layer has no name or
// weight, the second no default state, the first track no path, and no track mentions step. The
// checks pin down what the loader fills in for them.
TEST(AnimationJsonTest, ReadsEveryPart) {
    std::string error;
    auto a = Load(R"({
      "parameters": [
        {"name": "IsOpen", "type": "bool", "default": true},
        {"name": "Counter", "type": "int", "default": 2},
        {"name": "Speed", "type": "float"},
        {"name": "Blink", "type": "trigger"}
      ],
      "layers": [
        {"default": "Open",
         "states": [{"name": "Closed"}, {"name": "Open", "clip": "open", "speed": 2}],
         "transitions": [
           {"from": "*", "to": "Closed", "when": ["!IsOpen", "Counter != 1", "Speed < 0.5"]},
           {"from": "Closed", "to": "Open", "when": ["Blink", "Counter == 3", "Speed > 1"], "exitTime": 0.5}
         ]},
        {"name": "Wrong", "weight": 0.25, "states": [{"name": "Still"}]}
      ],
      "clips": [{"name": "open", "length": 0.5, "loop": true, "tracks": [
        {"property": "ScaleX", "keys": [[0, 0.5], [0.5, 1]]},
        {"path": "Badge/Star", "property": "Picture", "keys": [[0.25, "pictures/star.svg"]]},
        {"path": "Badge", "property": "Active", "keys": [[0, false], [0.1, true]]}
      ]}]
    })",
                  error);
    // ASSERT stops the test here, since the lines below read through the pointer.
    ASSERT_TRUE(a) << error;
    EXPECT_EQ(a->path, "popup.anim.json");

    // Sizes are asserted before elements are indexed, because operator[] on a vector does no range
    // check.
    ASSERT_EQ(a->parameters.size(), 4u);
    EXPECT_EQ(a->parameters[0].type, AnimParameterType::Bool);
    // Defaults are compared as numbers whatever the parameter type: true reads back as 1, the int
    // 2 as 2.
    EXPECT_FLOAT_EQ(a->parameters[0].defaultValue, 1);
    EXPECT_EQ(a->parameters[1].type, AnimParameterType::Int);
    EXPECT_FLOAT_EQ(a->parameters[1].defaultValue, 2);
    EXPECT_EQ(a->parameters[2].type, AnimParameterType::Float);
    EXPECT_EQ(a->parameters[3].type, AnimParameterType::Trigger);

    ASSERT_EQ(a->layers.size(), 2u);
    const AnimLayer& base = a->layers[0];
    // The document gives this layer no name; the loader supplies Base.
    EXPECT_EQ(base.name, "Base");
    EXPECT_EQ(base.defaultState, "Open");
    // No weight was given either, and the layer comes out at full weight.
    EXPECT_FLOAT_EQ(base.defaultWeight, 1);
    EXPECT_EQ(base.states[1].clip, "open");
    EXPECT_FLOAT_EQ(base.states[1].speed, 2);
    ASSERT_EQ(base.transitions.size(), 2u);
    const AnimTransition& any = base.transitions[0];
    EXPECT_EQ(any.from, "*");
    // A missing exitTime is told by this flag, so exitTime itself needs no reserved value.
    EXPECT_FALSE(any.hasExitTime);
    ASSERT_EQ(any.conditions.size(), 3u);
    EXPECT_EQ(any.conditions[0].parameter, "IsOpen");
    // "!IsOpen" is split: the mark becomes the mode, and the parameter name is kept without it.
    EXPECT_EQ(any.conditions[0].mode, ConditionMode::IfNot);
    EXPECT_EQ(any.conditions[1].mode, ConditionMode::NotEqual);
    // "Counter != 1" yields a name, a mode and a threshold; the number after the operator ends up
    // here.
    EXPECT_FLOAT_EQ(any.conditions[1].threshold, 1);
    EXPECT_EQ(any.conditions[2].mode, ConditionMode::Less);
    EXPECT_FLOAT_EQ(any.conditions[2].threshold, 0.5f);
    const AnimTransition& t = base.transitions[1];
    EXPECT_TRUE(t.hasExitTime);
    EXPECT_FLOAT_EQ(t.exitTime, 0.5f);
    // "Blink" is a trigger named alone, with no operator, and reads as If.
    EXPECT_EQ(t.conditions[0].mode, ConditionMode::If);
    EXPECT_EQ(t.conditions[1].mode, ConditionMode::Equals);
    EXPECT_FLOAT_EQ(t.conditions[1].threshold, 3);
    EXPECT_EQ(t.conditions[2].mode, ConditionMode::Greater);
    EXPECT_EQ(a->layers[1].name, "Wrong");
    EXPECT_EQ(a->layers[1].defaultState, "Still");  // the first state
    EXPECT_FLOAT_EQ(a->layers[1].defaultWeight, 0.25f);

    // The state Open refers to its clip by the text "open", and the same name finds the clip here.
    const AnimClip* clip = a->FindClip("open");
    ASSERT_TRUE(clip);
    EXPECT_TRUE(clip->loop);
    EXPECT_FLOAT_EQ(clip->length, 0.5f);
    ASSERT_EQ(clip->tracks.size(), 3u);
    EXPECT_EQ(clip->tracks[0].path, "");
    EXPECT_EQ(clip->tracks[0].property, TrackProperty::ScaleX);
    // When the document does not mention step, the property decides: ScaleX blends between its
    // keys, while the Picture track below steps, as there is nothing between two pictures.
    EXPECT_FALSE(clip->tracks[0].step);
    EXPECT_FLOAT_EQ(clip->tracks[0].keys[1].time, 0.5f);
    // A key is written as a time and a value, so [0.5, 1] gives time 0.5 and value 1.
    EXPECT_FLOAT_EQ(clip->tracks[0].keys[1].value, 1);
    EXPECT_EQ(clip->tracks[1].path, "Badge/Star");
    EXPECT_TRUE(clip->tracks[1].step);
    // For a Picture track the second item of a key is a path. It is resolved through OnlyStar
    // during loading, and the key then holds the picture itself.
    EXPECT_EQ(clip->tracks[1].keys[0].picture->path, "pictures/star.svg");
    // The JSON true becomes 1, so Active keys use the same numeric value field as ScaleX keys.
    EXPECT_FLOAT_EQ(clip->tracks[2].keys[1].value, 1);
}

// One refused document and the message it must give: the whole text in general, but only its
// beginning for JSON syntax errors.
struct BrokenCase {
    const char* json;
    const char* error;
};

// Each case breaks one thing in an otherwise valid file.
TEST(AnimationJsonTest, BrokenFilesNameTheFieldAndTheProblem) {
    // Indexes in a field path count from zero, so a bad clip in the third state is
    // layers[0].states[2].clip. The first text is 12 characters long and breaks off, hence an
    // error at column 13, one past its end. Names that cannot be found, such as "Opne", are quoted
    // as the document spells them.
    const BrokenCase cases[] = {
        {R"({"layers": [)", "popup.anim.json: not valid JSON: parse error at line 1, column 13"},
        {R"([])", "popup.anim.json: expected an object"},
        {R"({"clips": []})", "popup.anim.json: layers: missing"},
        {R"({"layers": [], "layer": 1})",
         "popup.anim.json: layer: unknown field (known: parameters, layers, clips)"},
        {R"({"layers": [{"states": [{"name": "A"}, {"name": "B"}, {"name": "C", "clip": "Opne"}]}],
             "clips": [{"name": "Open", "length": 1}]})",
         "popup.anim.json: layers[0].states[2].clip: no clip named \"Opne\""},
        {R"({"layers": [{"states": [{"name": "A", "clp": "x"}]}]})",
         "popup.anim.json: layers[0].states[0].clp: unknown field (known: name, clip, speed)"},
        {R"({"layers": [{"states": [{"name": "A"}, {"name": "A"}]}]})",
         "popup.anim.json: layers[0].states[1].name: \"A\" is defined twice"},
        {R"({"layers": [{"default": "B", "states": [{"name": "A"}]}]})",
         "popup.anim.json: layers[0].default: no state named \"B\""},
        {R"({"layers": [{"weight": 2, "states": [{"name": "A"}]}]})",
         "popup.anim.json: layers[0].weight: must be from 0 to 1"},
        {R"({"parameters": [{"name": "IsOpen", "type": "boolean"}], "layers": [{"states": [{"name": "A"}]}]})",
         "popup.anim.json: parameters[0].type: unknown type \"boolean\" (bool, int, float, "
         "trigger)"},
        {R"({"parameters": [{"name": "Go", "type": "trigger", "default": true}], "layers": [{"states": [{"name": "A"}]}]})",
         "popup.anim.json: parameters[0].default: a trigger has no default"},
        {R"({"parameters": [{"name": "Counter", "type": "int", "default": 1.5}], "layers": [{"states": [{"name": "A"}]}]})",
         "popup.anim.json: parameters[0].default: expected a whole number"},
        {R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "exitTime": 1}]}]})",
         "popup.anim.json: layers[0].transitions[0].to: no state named \"B\""},
        {R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"from": "*", "to": "A"}]}]})",
         "popup.anim.json: layers[0].transitions[0]: needs \"when\" or \"exitTime\""},
        {R"({"parameters": [{"name": "IsOpen", "type": "bool"}],
             "layers": [{"states": [{"name": "A"}], "transitions": [{"from": "*", "to": "A", "when": ["IsOpne"]}]}]})",
         "popup.anim.json: layers[0].transitions[0].when[0]: no parameter named \"IsOpne\""},
        {R"({"parameters": [{"name": "Counter", "type": "int"}],
             "layers": [{"states": [{"name": "A"}], "transitions": [{"from": "*", "to": "A", "when": ["Counter"]}]}]})",
         "popup.anim.json: layers[0].transitions[0].when[0]: \"Counter\" is a number; compare it, "
         "e.g. "
         "\"Counter == 1\""},
        {R"({"parameters": [{"name": "Counter", "type": "int"}],
             "layers": [{"states": [{"name": "A"}], "transitions": [{"from": "*", "to": "A", "when": ["Counter == two"]}]}]})",
         "popup.anim.json: layers[0].transitions[0].when[0]: expected a number after \"==\" in "
         "\"Counter == "
         "two\""},
        {R"({"layers": [{"states": [{"name": "A"}]}],
             "clips": [{"name": "c", "length": 1, "tracks": [{"property": "Scale", "keys": [[0, 1]]}]}]})",
         "popup.anim.json: clips[0].tracks[0].property: unknown property \"Scale\""},
        {R"({"layers": [{"states": [{"name": "A"}]}],
             "clips": [{"name": "c", "length": 1, "tracks": [{"property": "ScaleX", "keys": [[0.5, 1], [0.2, 2]]}]}]})",
         "popup.anim.json: clips[0].tracks[0].keys[1]: keys must be in time order"},
        {R"({"layers": [{"states": [{"name": "A"}]}],
             "clips": [{"name": "c", "length": 1, "tracks": [{"property": "ScaleX", "keys": [[1.5, 1]]}]}]})",
         "popup.anim.json: clips[0].tracks[0].keys[0]: time 1.5 is outside the clip (0 to 1.0)"},
        {R"({"layers": [{"states": [{"name": "A"}]}],
             "clips": [{"name": "c", "length": 1, "tracks": [{"property": "Picture", "keys": [[0, "pictures/moon.svg"]]}]}]})",
         "popup.anim.json: clips[0].tracks[0].keys[0]: no picture \"pictures/moon.svg\""},
        {R"({"layers": [{"states": [{"name": "A"}]}],
             "clips": [{"name": "c", "length": 1, "tracks": [{"property": "Active", "step": false, "keys": [[0, 1]]}]}]})",
         "popup.anim.json: clips[0].tracks[0].step: Active tracks always step"},
        {R"({"layers": [{"states": [{"name": "A"}]}], "clips": [{"name": "c", "length": 0}]})",
         "popup.anim.json: clips[0].length: must be more than 0"},
        // A value of the wrong kind is named, never thrown.
        {R"({"layers": [{"states": [{"name": "A", "speed": 1e999}]}]})",
         "popup.anim.json: not valid JSON: number overflow parsing '1e999'"},
        {R"({"layers": [5]})", "popup.anim.json: layers[0]: expected an object"},
        {R"({"layers": [{"states": {"name": "A"}}]})",
         "popup.anim.json: layers[0].states: expected a list"},
        {R"({"layers": [{"states": [{"name": "A", "speed": "fast"}]}]})",
         "popup.anim.json: layers[0].states[0].speed: expected a number"},
        {R"({"layers": [{"states": [{"name": "A"}]}], "clips": [{"name": "c", "length": 1, "loop": "yes"}]})",
         "popup.anim.json: clips[0].loop: expected true or false"},
        {R"({"layers": [{"states": [{"name": "A"}]}],
             "clips": [{"name": "c", "length": 1, "tracks": [{"property": "ScaleX", "keys": [[0, [1]]]}]}]})",
         "popup.anim.json: clips[0].tracks[0].keys[0]: expected a number"},
        {R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"from": "*", "to": "A", "when": [5]}]}]})",
         "popup.anim.json: layers[0].transitions[0].when[0]: expected a condition text such as "
         "\"IsOpen\" or \"Counter == 2\""},
    };
    for (const BrokenCase& c : cases) {
        // Declared inside the loop so that a message left by one case cannot satisfy the next.
        std::string error;
        // EXPECT rather than ASSERT lets the remaining cases run after a mismatch; the printed
        // JSON tells which case it was.
        EXPECT_FALSE(Load(c.json, error)) << c.json;
        // What follows the expected part is the parser's own detail, so only the start is
        // compared. rfind with position 0 can match at index 0 alone, which makes it a starts-with
        // test. The 1e999 case lands here too, since a number too large to hold is reported as
        // invalid JSON.
        if (std::string_view(c.error).find("not valid JSON") != std::string_view::npos)
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        else
            EXPECT_EQ(error, c.error);
    }
}

}  // namespace
