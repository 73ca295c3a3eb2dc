/*
 * Keeps the built-in painting presets as tables of text values and turns each row into a
 * property-list settings file, paired with a thumbnail image where one is registered. A landscape
 * row wraps a portrait row, so both kinds share the same key writers and differ in the colour and
 * style keys put in between. The lookup of thumbnails reads a table registered beforehand, which
 * makes registering it the first step. The second half installs ready-made preset files from an
 * embedded resource table into a layer's folder, and takes none of its bytes from the rows above.
 * A mark file on disk brackets that install, so that one cut short is noticed and resumed at a
 * later start.
 */
#include "effects/painting/BuiltInPresets.h"

#include "effects/layers/Layer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The five keys of ellipse i: the first one plain, the others with i appended.
const char* const kEllipseKeys[5] = {"ellipseXValue", "ellipseYValue", "ellipseRadiusXValue", "ellipseRadiusYValue",
                                     "mOrientation"};

// Appends a key element and then its string element, so that the two stand side by side in the
// dict. A property list pairs them by position alone, which means nothing may be added between the
// two, and the order of the calls becomes the order of the keys in the file.
void addPair(juce::XmlElement& dict, const juce::String& key, const juce::String& value)
{
    dict.createNewChildElement("key")->addTextElement(key);
    auto* string = dict.createNewChildElement("string");
    // An empty value still gets its string element, just without a text child. Leaving the element
    // out would pair the key with whatever follows it.
    if (value.isNotEmpty())
        string->addTextElement(value);
}

// The component must be 0 to 4, an index into the five keys. Index 0 with component 4 gives
// "mOrientation", and index 2 with component 0 gives "ellipseXValue2".
juce::String ellipseKey(int index, int component)
{
    return index == 0 ? juce::String(kEllipseKeys[component]) : kEllipseKeys[component] + juce::String(index);
}

void addEllipse(juce::XmlElement& dict, const BuiltInEllipse& e, int index)
{
    // The order here has to match kEllipseKeys, since the same c picks both the key and the value;
    // swapping two entries in one list alone would file a radius under a centre's key, for
    // example.
    const char* values[5] = {e.x, e.y, e.radiusX, e.radiusY, e.orientation};
    for (int c = 0; c < 5; ++c)
        addPair(dict, ellipseKey(index, c), values[c]);
}

// The portrait keys up to and including "numberEllipses"; the further
// ellipses follow separately, since the landscape keys come between.
void addPortraitKeys(juce::XmlElement& dict, const BuiltInPortraitPreset& p)
{
    // The name of the preset is not written anywhere in the text: this key stays empty, and the
    // name lives in the file name that addFiles makes.
    addPair(dict, "layerName", {});
    addPair(dict, "mBrushSize", p.mBrushSize);
    addPair(dict, "brushStyle", p.brushStyle);
    // Fixed for every preset, unlike the strength and texture after it, which come from the row.
    addPair(dict, "overlayStyle", "0");
    addPair(dict, "overlayStrength", p.overlayStrength);
    addPair(dict, "overlayTextureFileName", p.overlayTextureFileName);
    addPair(dict, "mVariation", p.mVariation);
    addPair(dict, "canvasDepth", p.canvasDepth);
    addPair(dict, "saturation", p.saturation);
    addPair(dict, "bristleDepth", p.bristleDepth);
    addPair(dict, "bristleStrength", p.bristleStrength);
    addPair(dict, "canvasStyle", p.canvasStyle);
    // Writes four keys, "artisticEdgeColor.red" to "artisticEdgeColor.alpha", each with 255, so no
    // row can choose another edge colour.
    for (const char* channel : {"red", "green", "blue", "alpha"})
        addPair(dict, juce::String("artisticEdgeColor.") + channel, "255");
    addPair(dict, "artisticEdge", p.artisticEdge);
    if (!p.ellipses.empty())
        addEllipse(dict, p.ellipses[0], 0);
    // The count is a text of its own in the row and is not taken from the vector's size. Whoever
    // adds an ellipse to a row must raise it too: "Prism Light" lists three ellipses and says "3".
    addPair(dict, "numberEllipses", p.numberEllipses);
}

void addFurtherEllipses(juce::XmlElement& dict, const BuiltInPortraitPreset& p)
{
    // Starts at 1 because addPortraitKeys has written ellipse 0 already. Three ellipses add keys
    // ending in 1 and 2 here; a row with one ellipse, or none, adds nothing.
    for (size_t i = 1; i < p.ellipses.size(); ++i)
        addEllipse(dict, p.ellipses[i], int(i));
}

juce::String toFileText(const juce::XmlElement& plist)
{
    // The framework's default form: declaration, empty line, two-space
    // indentation and CRLF line ends.
    return plist.toString();
}

// Borrowed, not owned: the table handed to setBuiltInPresetThumbnails has to outlive every lookup,
// because findBuiltInPresetThumbnail returns pointers straight into it.
const BuiltInPresetThumbnail* thumbnailTable = nullptr;
// Zero whenever the pointer is null, which is what lets the lookup loop index the table without a
// null check.
size_t thumbnailCount = 0;

// Adds the files of one preset to the list: "Sunset.jpg" when a thumbnail is found, then
// "Sunset.pre". A preset without a thumbnail still gets its settings file, so callers cannot
// assume two entries per preset.
void addFiles(std::vector<BuiltInPresetFile>& files, const char* folder, const char* name, const juce::String& text)
{
    // The folder is part of the lookup, so a portrait and a landscape preset could share a name
    // and still get their own pictures.
    if (const BuiltInPresetThumbnail* thumbnail = findBuiltInPresetThumbnail(folder, name))
    {
        BuiltInPresetFile jpeg;
        jpeg.fileName = juce::String(name) + ".jpg";
        jpeg.data.append(thumbnail->data, thumbnail->size);
        files.push_back(std::move(jpeg));
    }
    BuiltInPresetFile settings;
    settings.fileName = juce::String(name) + ".pre";
    // The length is counted in UTF-8 bytes rather than characters and leaves out the terminating
    // zero, so the file ends with the XML text itself.
    settings.data.append(text.toRawUTF8(), text.getNumBytesAsUTF8());
    files.push_back(std::move(settings));
}
} // namespace

// Replaces the table registered before. The file lists look thumbnails up while they are being
// built, so a list made before this call holds no pictures from the new table.
void setBuiltInPresetThumbnails(const BuiltInPresetThumbnail* table, size_t count)
{
    thumbnailTable = table;
    // A null table forces the count to 0 whatever the caller passed; a count of 20 kept beside a
    // null pointer would send the lookup through it.
    thumbnailCount = table != nullptr ? count : 0;
}

// A linear search for an exact, case-sensitive match of both folder and name. An entry of size 0
// counts as no thumbnail and the search goes on past it, so the caller never adds an empty
// picture. Null means that nothing usable was found.
const BuiltInPresetThumbnail* findBuiltInPresetThumbnail(const juce::String& folder, const juce::String& name)
{
    for (size_t i = 0; i < thumbnailCount; ++i)
        if (folder == thumbnailTable[i].folder && name == thumbnailTable[i].name && thumbnailTable[i].size > 0)
            return &thumbnailTable[i];
    return nullptr;
}

// The rows are built on the first call and live until the program ends, so the reference and the
// names in it stay valid for callers to keep.
const std::vector<BuiltInPortraitPreset>& builtInPortraitPresets()
{
    // Values are kept as text so that they reach the file digit for digit: "0.4" stays "0.4", with
    // no rounding through a float. Fields are matched by position and nearly all are strings, so
    // two swapped values still compile; compare a new row with its neighbours. "Stormy Strokes"
    // has an all-zero first ellipse, which still takes the plain keys and puts the second one
    // under the keys ending in 1.
    static const std::vector<BuiltInPortraitPreset> presets = {
        {"Artistic Touch",
         "0.4",
         "1",
         "0.25",
         "Artistic_02",
         "0.317355",
         "0.2",
         "0.57",
         "0.5",
         "0.385862",
         "0",
         "0.231209",
         "1",
         {{"501.569", "364.878", "497.402", "464.385", "0.0260641"}}},
        {"Brushed Light",
         "0.29",
         "1",
         "0",
         "Artistic_02",
         "0.317355",
         "0.2",
         "0.57",
         "0.2",
         "0.15",
         "0",
         "0.231209",
         "1",
         {{"498.501", "498.756", "451.76", "464.385", "-0.0128461"}}},
        {"Center Detail",
         "0.35",
         "1",
         "0",
         "Artistic_45",
         "0.309632",
         "0.306971",
         "0",
         "0.25",
         "0.2",
         "0",
         "0.18513",
         "1",
         {{"499.667", "499.667", "218.524", "696.478", "3.14312"}}},
        {"Dazzle Light",
         "0.43631",
         "1",
         "0.75",
         "Artistic_70",
         "0.349633",
         "0.527071",
         "0.5",
         "0.305603",
         "0.865394",
         "0",
         "0.355303",
         "1",
         {{"501.569", "364.878", "497.402", "464.385", "0.0260641"}}},
        {"Fairy Lights",
         "0.45",
         "1",
         "0.7",
         "Artistic_36",
         "0.417675",
         "0.15",
         "0.20355",
         "0.633234",
         "0.748233",
         "0",
         "0.252064",
         "1",
         {{"500.689", "396.448", "414.861", "414.861", "-0.0238338"}}},
        {"Light Depth",
         "0.259157",
         "1",
         "0.4",
         "Artistic_59",
         "0.317355",
         "0.432955",
         "0.282998",
         "0.644819",
         "0.385862",
         "0",
         "0.231209",
         "1",
         {{"506.654", "354.547", "412.868", "301.593", "3.14487"}}},
        {"Mottled Light",
         "0.550458",
         "0",
         "0.5",
         "Artistic_31",
         "0.293453",
         "0.49449",
         "0.0869586",
         "0.419074",
         "0.329617",
         "0",
         "0.38205",
         "1",
         {{"498.978", "398.492", "424.643", "353.25", "0.00800417"}}},
        {"Mottled Strokes",
         "0.550458",
         "0",
         "1",
         "Artistic_31",
         "0.293453",
         "0.49449",
         "0.0869586",
         "0.419074",
         "0.329617",
         "0",
         "0.38205",
         "1",
         {{"500", "499.667", "332.673", "396.874", "3.13031"}}},
        {"Portrait Light",
         "0.433335",
         "0",
         "0.560489",
         "Artistic_65",
         "0.454972",
         "0.472136",
         "0.29648",
         "0.44651",
         "0.455247",
         "0",
         "0.324189",
         "1",
         {{"500.689", "395.426", "413.883", "357.812", "0.0279698"}}},
        {"Portrait Medium",
         "0.566254",
         "1",
         "0.51",
         "Artistic_29",
         "0.416781",
         "0.556928",
         "0.190785",
         "0.3",
         "0.65",
         "0",
         "0.23573",
         "1",
         {{"499.667", "499.473", "361.144", "414.584", "-0.0153786"}}},
        {"Portrait Natural",
         "0.28",
         "1",
         "0",
         "Artistic_39",
         "0.393749",
         "0.374808",
         "0.0349384",
         "0.5",
         "0.984769",
         "0",
         "0.328748",
         "1",
         {{"499.5", "499.667", "431.022", "432.466", "3.12467"}}},
        {"Portrait Perfect",
         "0.3",
         "1",
         "0.2",
         "Artistic_29",
         "0.416781",
         "0.1",
         "0.190785",
         "0.35",
         "0.6",
         "0",
         "0.23573",
         "1",
         {{"495.579", "385.206", "414.877", "414.877", "0.0254387"}}},
        {"Portrait Warm",
         "0.499812",
         "2",
         "0.65732",
         "Artistic_22",
         "0.303845",
         "0.474804",
         "0.314211",
         "0.699974",
         "0.788446",
         "0",
         "0.216723",
         "1",
         {{"499.5", "499.667", "431.022", "432.466", "3.12467"}}},
        {"Prism Light",
         "0.438666",
         "0",
         "0.64",
         "Artistic_40",
         "0.554433",
         "0.2",
         "0.278492",
         "0.37076",
         "0.71547",
         "1",
         "0.391498",
         "3",
         {{"499.667", "499.556", "298.616", "298.815", "-0.0211776"},
          {"242.278", "307.717", "199.867", "200", "0.0814699"},
          {"719.779", "317.191", "199.867", "200", "-0.0993674"}}},
        {"Radiant Light",
         "0.2",
         "1",
         "0.8",
         "Artistic_65",
         "0.317355",
         "0.2",
         "0.55",
         "0.3",
         "0.385862",
         "0",
         "0.231209",
         "1",
         {{"501.569", "364.878", "473.142", "358.94", "3.136"}}},
        {"Rays of Light",
         "0.369704",
         "1",
         "0.526459",
         "Artistic_34",
         "0.551918",
         "0.270159",
         "0.0761771",
         "0.673978",
         "0.917991",
         "1",
         "0.392403",
         "1",
         {{"499.667", "499.667", "336.055", "414.238", "3.1365"}}},
        {"Reflective Light",
         "0.490705",
         "2",
         "0.54",
         "Artistic_56",
         "0.497917",
         "0.382339",
         "0.0751524",
         "0.560361",
         "0.97599",
         "0",
         "0.31792",
         "3",
         {{"499.667", "500", "175.649", "400.626", "3.16487"},
          {"357.613", "425.063", "199.867", "199.867", "-0.013892"},
          {"665.227", "434.261", "199.867", "199.867", "0.0864204"}}},
        {"Stormy Strokes",
         "0.82",
         "2",
         "0.933993",
         "Artistic_04",
         "0.330537",
         "0.575111",
         "0.79",
         "0.66",
         "0.894041",
         "0",
         "0.346044",
         "2",
         {{"0", "0", "0", "0", "0"}, {"492.513", "410.755", "378.976", "209.745", "3.14517"}}},
        {"Strokes of Color",
         "0.52",
         "0",
         "0.68",
         "Artistic_07",
         "0.497917",
         "0.382339",
         "0.8",
         "1",
         "0.46",
         "0",
         "0.31792",
         "1",
         {{"510.572", "289.03", "572.106", "456.725", "-0.0240372"}}},
        {"Warm Blush",
         "0.490705",
         "0",
         "0.5",
         "Artistic_49",
         "0.497917",
         "0.382339",
         "0.0751524",
         "0.560361",
         "0.97599",
         "0",
         "0.31792",
         "1",
         {{"505.816", "364.21", "395.405", "404.742", "3.12799"}}},
    };
    return presets;
}

// Built once on first use and shared by reference, like the portrait table.
const std::vector<BuiltInLandscapePreset>& builtInLandscapePresets()
{
    // Each row nests a complete portrait row, then gives two text values and five red, green, blue
    // triples. Names must differ within the table, since they become file names, but the values
    // need not: "Midnight Blue" and "Midnight Magic" carry the same settings and so produce the
    // same text under two names.
    static const std::vector<BuiltInLandscapePreset> presets = {
        {{"Dusty Lilac",
          "0.306948",
          "0",
          "0.718295",
          "Artistic_52",
          "0.420131",
          "0.326317",
          "0.8",
          "0.382003",
          "0.307308",
          "0",
          "0.165685",
          "1",
          {{"505.816", "364.21", "395.405", "404.742", "3.12799"}}},
         "7",
         "0",
         {{145, 109, 109}, {222, 168, 168}, {159, 108, 87}, {159, 87, 137}, {222, 189, 208}}},
        {{"Fading Light",
          "0.569563",
          "0",
          "0.6",
          "Artistic_30",
          "0.346121",
          "0.350085",
          "0.236918",
          "0.612597",
          "0.516394",
          "0",
          "0.249098",
          "1",
          {{"499.667", "499.556", "355.147", "317.573", "3.71693"}}},
         "1",
         "1",
         {{203, 185, 175}, {152, 159, 188}, {126, 97, 99}, {106, 103, 132}, {213, 177, 70}}},
        {{"Lemon Meringue",
          "0.569563",
          "0",
          "0.737406",
          "Artistic_30",
          "0.346121",
          "0.350085",
          "0.236918",
          "0.612597",
          "0.516394",
          "0",
          "0.249098",
          "1",
          {{"499.667", "499.556", "199.867", "200", "-0.0435751"}}},
         "0",
         "0",
         {{131, 114, 5}, {213, 185, 175}, {189, 177, 170}, {167, 155, 149}, {213, 177, 70}}},
        {{"Lemonade",
          "0.33",
          "1",
          "0.94",
          "Artistic_52",
          "0.420131",
          "0.326317",
          "1",
          "0.382003",
          "0.307308",
          "0",
          "0.165685",
          "1",
          {{"499.667", "499.556", "199.867", "200", "-0.0450122"}}},
         "0",
         "0",
         {{126, 142, 55}, {127, 104, 71}, {249, 249, 35}, {89, 76, 50}, {210, 186, 156}}},
        {{"Lime Light",
          "0.23",
          "1",
          "0.6",
          "Artistic_52",
          "0.420131",
          "0.326317",
          "1",
          "0.382003",
          "0.307308",
          "0",
          "0.165685",
          "1",
          {{"499.667", "499.556", "199.867", "200", "-0.0723662"}}},
         "0",
         "0",
         {{126, 142, 55}, {127, 104, 71}, {116, 249, 35}, {89, 76, 50}, {210, 186, 156}}},
        {{"Little Blue",
          "0.5",
          "2",
          "0.89",
          "Artistic_31",
          "0.387474",
          "0.474563",
          "0.161856",
          "0.371501",
          "0.797367",
          "1",
          "0.259084",
          "1",
          {{"499.667", "499.473", "361.144", "414.584", "-0.0153786"}}},
         "1",
         "1",
         {{126, 93, 26}, {112, 199, 254}, {120, 109, 93}, {17, 38, 17}, {146, 133, 92}}},
        {{"Midnight Blue",
          "0.2",
          "0",
          "0.7",
          "Artistic_51",
          "0.38139",
          "0.49044",
          "0.252433",
          "0.592972",
          "0.5",
          "1",
          "0.349997",
          "1",
          {{"497.158", "485.348", "603.28", "343.461", "2.71252"}}},
         "1",
         "0",
         {{8, 10, 88}, {7, 7, 64}, {68, 96, 138}, {243, 243, 82}, {42, 33, 140}}},
        {{"Midnight Magic",
          "0.2",
          "0",
          "0.7",
          "Artistic_51",
          "0.38139",
          "0.49044",
          "0.252433",
          "0.592972",
          "0.5",
          "1",
          "0.349997",
          "1",
          {{"497.158", "485.348", "603.28", "343.461", "2.71252"}}},
         "1",
         "0",
         {{8, 10, 88}, {7, 7, 64}, {68, 96, 138}, {243, 243, 82}, {42, 33, 140}}},
        {{"Misty River",
          "0.383115",
          "0",
          "0.580225",
          "Artistic_06",
          "0.35568",
          "0.282106",
          "0.276052",
          "0.507278",
          "0.768939",
          "0",
          "0.168193",
          "1",
          {{"499.667", "500", "406.017", "328.109", "3.12311"}}},
         "0",
         "0",
         {{55, 65, 22}, {43, 52, 29}, {73, 109, 0}, {223, 202, 214}, {202, 160, 114}}},
        {{"Morning Glory",
          "0.343036",
          "1",
          "0.62",
          "Artistic_60",
          "0.45359",
          "0.48859",
          "0.154986",
          "0.405845",
          "0.42014",
          "1",
          "0.253847",
          "1",
          {{"499.667", "499.473", "361.144", "414.584", "-0.0153786"}}},
         "2",
         "0",
         {{84, 64, 39}, {121, 36, 31}, {179, 33, 33}, {205, 157, 91}, {119, 133, 94}}},
        {{"Natural Light",
          "0.302551",
          "2",
          "0.88",
          "Artistic_13",
          "0.341017",
          "0.279914",
          "0.59",
          "0.619659",
          "0.826622",
          "0",
          "0.268282",
          "1",
          {{"499.667", "499.667", "376.989", "376.989", "0.0311441"}}},
         "4",
         "0",
         {{155, 157, 182}, {79, 81, 106}, {175, 142, 93}, {185, 154, 92}, {236, 196, 140}}},
        {{"New Day",
          "0.55",
          "0",
          "0.6",
          "Artistic_30",
          "0.346121",
          "0.350085",
          "0.8",
          "0.612597",
          "0.6",
          "0",
          "0.249098",
          "1",
          {{"502.731", "541.457", "379.88", "266.309", "3.12983"}}},
         "0",
         "1",
         {{242, 235, 189}, {213, 185, 175}, {189, 177, 170}, {167, 155, 149}, {213, 177, 70}}},
        {{"Nostalgic",
          "0.383115",
          "1",
          "0.580225",
          "Artistic_06",
          "0.35568",
          "0.282106",
          "0.276052",
          "0.507278",
          "0.768939",
          "0",
          "0.168193",
          "1",
          {{"499.667", "499.556", "199.867", "200", "0.0917085"}}},
         "6",
         "0",
         {{85, 149, 195}, {133, 199, 235}, {0, 89, 191}, {170, 207, 219}, {133, 166, 178}}},
        {{"Poignant Purple",
          "0.313586",
          "0",
          "0.75",
          "Artistic_51",
          "0.38139",
          "0.49044",
          "0.252433",
          "0.592972",
          "0.252987",
          "0",
          "0.349997",
          "1",
          {{"499.556", "499.667", "200", "199.867", "-0.0610219"}}},
         "1",
         "0",
         {{203, 185, 175}, {152, 159, 188}, {77, 6, 108}, {106, 103, 132}, {239, 206, 175}}},
        {{"Somber Day",
          "0.15",
          "1",
          "0.580225",
          "Artistic_06",
          "0.35568",
          "0.282106",
          "0.276052",
          "0.507278",
          "0.768939",
          "0",
          "0.168193",
          "1",
          {{"495.229", "416.959", "355.353", "396.854", "3.14336"}}},
         "0",
         "0",
         {{55, 65, 22}, {43, 52, 29}, {73, 109, 0}, {223, 202, 214}, {202, 160, 114}}},
        {{"Sorbet",
          "0.563601",
          "1",
          "0.25",
          "Artistic_41",
          "0.288225",
          "0.426111",
          "0.277389",
          "0.563607",
          "0.508189",
          "0",
          "0.196782",
          "1",
          {{"500", "499.667", "200", "199.867", "0.0444452"}}},
         "2",
         "1",
         {{175, 251, 188}, {235, 44, 182}, {236, 188, 251}, {205, 140, 245}, {169, 39, 151}}},
        {{"Sunset",
          "0.383115",
          "1",
          "0.580225",
          "Artistic_06",
          "0.35568",
          "0.282106",
          "0.67",
          "0.507278",
          "0.768939",
          "1",
          "0.168193",
          "1",
          {{"499.667", "500", "300.398", "300.598", "-0.0221611"}}},
         "6",
         "0",
         {{232, 115, 35}, {156, 70, 11}, {255, 142, 64}, {162, 122, 86}, {239, 206, 175}}},
        {{"Warm Berry Pie",
          "0.343036",
          "1",
          "0.62",
          "Artistic_60",
          "0.45359",
          "0.48859",
          "0.154986",
          "0.405845",
          "0.42014",
          "1",
          "0.253847",
          "1",
          {{"499.667", "499.473", "361.144", "414.584", "-0.0153786"}}},
         "2",
         "0",
         {{84, 64, 39}, {121, 36, 31}, {179, 33, 33}, {205, 157, 91}, {119, 133, 94}}},
        {{"Wistful Thinking",
          "0.73",
          "2",
          "0.580225",
          "Artistic_06",
          "0.35568",
          "0.282106",
          "0.276052",
          "0.507278",
          "0.768939",
          "0",
          "0.168193",
          "1",
          {{"499.667", "499.556", "199.867", "200", "0.0917085"}}},
         "6",
         "0",
         {{85, 149, 195}, {133, 199, 235}, {0, 89, 191}, {170, 207, 219}, {133, 166, 178}}},
        {{"Wonderous Night",
          "0.64",
          "2",
          "0.87",
          "Artistic_51",
          "0.38139",
          "0.49044",
          "0.252433",
          "0.592972",
          "0.54",
          "0",
          "0.349997",
          "1",
          {{"0", "0", "0", "0", "0"}}},
         "1",
         "0",
         {{77, 53, 66}, {6, 6, 20}, {68, 96, 138}, {94, 180, 144}, {42, 33, 140}}},
    };
    return presets;
}

// The ellipses after the first follow "numberEllipses" directly here, as a portrait preset has no
// keys to put in between.
juce::String makePresetFileText(const BuiltInPortraitPreset& preset)
{
    juce::XmlElement plist("plist");
    auto* dict = plist.createNewChildElement("dict");
    addPortraitKeys(*dict, preset);
    // Must come after addPortraitKeys, which writes ellipse 0 and the count; together the two
    // calls cover each ellipse once.
    addFurtherEllipses(*dict, preset);
    return toFileText(plist);
}

// Wraps the same portrait keys around the landscape ones: the shared part, "colorPalette", the
// five colours, "effectStyle", and last the ellipses after the first. A key added to
// addPortraitKeys therefore turns up in both kinds of file.
juce::String makePresetFileText(const BuiltInLandscapePreset& preset)
{
    juce::XmlElement plist("plist");
    auto* dict = plist.createNewChildElement("dict");
    addPortraitKeys(*dict, preset.base);
    addPair(*dict, "colorPalette", preset.colorPalette);
    const char* const channels[3] = {"red", "green", "blue"};
    for (int k = 0; k < 5; ++k)
    {
        // Colours are counted from 1 in the file and from 0 in the row. The first colour of "Dusty
        // Lilac", {145, 109, 109}, becomes "color1.red" 145, "color1.green" 109 and "color1.blue"
        // 109.
        const juce::String colour = "color" + juce::String(k + 1) + ".";
        for (int c = 0; c < 3; ++c)
            addPair(*dict, colour + channels[c], juce::String(preset.colours[k][c]));
        // The rows hold three channels per colour, so the alpha is supplied here and is the same
        // for all five.
        addPair(*dict, colour + "alpha", "255");
    }
    addPair(*dict, "effectStyle", preset.effectStyle);
    addFurtherEllipses(*dict, preset.base);
    return toFileText(plist);
}

// Makes the list afresh on each call, in table order, with a preset's picture ahead of its
// settings. Thumbnails registered between two calls show up in the second list.
std::vector<BuiltInPresetFile> builtInPortraitPresetFiles()
{
    std::vector<BuiltInPresetFile> files;
    for (const BuiltInPortraitPreset& p : builtInPortraitPresets())
        addFiles(files, "Portrait", p.name, makePresetFileText(p));
    return files;
}

std::vector<BuiltInPresetFile> builtInLandscapePresetFiles()
{
    std::vector<BuiltInPresetFile> files;
    // The name sits in the nested portrait part, and "Landscape" must be spelled as in the
    // thumbnail table, because the match is exact.
    for (const BuiltInLandscapePreset& p : builtInLandscapePresets())
        addFiles(files, "Landscape", p.base.name, makePresetFileText(p));
    return files;
}

namespace
{
// The length test is needed beside the character test, because an empty string also contains only
// hex digits. Both letter cases are accepted.
bool isHexDigits(const juce::String& text, int length)
{
    return text.length() == length && text.containsOnly("0123456789abcdefABCDEF");
}

// The hidden ".<name>.<16 hex digits>.part" that a built-in file is written
// to before it is linked in. The naming box takes no "." at all, so no preset
// the painter names has this form. A "<name>_temp<hex>" file is never taken
// for a leftover: the painter can type that, and it cannot be told from a
// preset.
bool isPartFileOf(const juce::String& entry, const juce::String& fileName)
{
    // For "Sunset.pre" the prefix is ".Sunset.pre.", 12 characters long. The entry
    // ".Sunset.pre.0123456789abcdef.part" has 33, so the substring from 12 to 28 is the 16 digits.
    // In ".Sunset.pre.part" the prefix and the ending share a dot; the substring is then empty and
    // the length test turns it down.
    const juce::String hidden = "." + fileName + ".";
    return entry.startsWith(hidden) && entry.endsWith(".part") &&
           isHexDigits(entry.substring(hidden.length(), entry.length() - 5), 16);
}

// Keeps the table's order, so that names[i] belongs to data[i] and sizes[i]; the install loop
// relies on this. Sorting the names or dropping duplicates here would write contents under the
// wrong names.
juce::StringArray tableNames(const EmbeddedResourceTable& table)
{
    juce::StringArray names;
    for (int32_t i = 0; i < table.count; ++i)
        names.add(juce::String::fromUTF8(table.names[i]));
    return names;
}

// The half-written built-in files in the folder.
juce::Array<juce::File> partFilesIn(const juce::File& folder, const juce::StringArray& names)
{
    // Stays empty when the folder does not exist yet, which can happen if an install stopped after
    // making its mark but before making the folder.
    juce::Array<juce::File> found;
    if (!folder.isDirectory())
        return found;
    // Looks at the folder itself and not below it. Names starting with a dot are listed because
    // the flag that ignores hidden files is not given; adding it would hide the very files sought.
    for (const juce::File& file : folder.findChildFiles(juce::File::findFiles, false, "*"))
        for (const juce::String& name : names)
            if (isPartFileOf(file.getFileName(), name))
            {
                found.add(file);
                // One matching name is enough; going on could list the same file twice.
                break;
            }
    return found;
}

// Something stands under the name, even a link to nothing: the user's, kept.
bool isThere(const juce::File& file)
{
    // lstat looks at the link itself where stat would follow it, so a dangling link counts as
    // present. A failed call of any kind counts as absent, which in the install keeps the mark
    // rather than dropping it too early.
    struct stat info;
    return ::lstat(file.getFullPathName().toRawUTF8(), &info) == 0;
}

// Puts the folder's entries on disk: what a power cut may take back is only
// what came after.
void syncFolder(const juce::File& folder)
{
    // On Linux, syncing a file does not by itself guarantee that its entry in the folder is on
    // disk, so the folder is opened and synced as well. O_DIRECTORY makes the open fail on
    // anything that is not a folder. The step is best effort: a folder that cannot be opened is
    // passed over and the caller is not told.
    const int fd = ::open(folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}
} // namespace

// The answer does not depend on the effect, whose parameter is left unnamed. The qualified call
// runs Layer's own version even where a subclass overrides it, so such an override can call this
// function without calling itself.
bool builtInPresetTableDue(const Layer& layer, BuiltInPresetEffect)
{
    // Only the mark tells of an install cut short: any other file in the
    // folder may be the painter's, and reinstalling would bring back the
    // built-in presets the painter deleted.
    return layer.Layer::builtInPresetsDue();
}

// Runs in a fixed order: make or find the mark, clear leftovers, write the files, check them, sync
// the folder, remove the mark. Each return after the mark exists leaves it in place, and that is
// how the next start learns that there is work left.
void installBuiltInPresetTableFiles(Layer& layer, BuiltInPresetEffect effect)
{
    // An empty table returns before the mark is made, since a mark with nothing to install would
    // serve no purpose.
    const EmbeddedResourceTable& table = getBuiltInPresetTable(effect);
    if (table.count <= 0)
        return;
    const juce::File folder = layer.getPresetFolder();
    const juce::File mark = layer.getPresetInstallMark();
    const juce::StringArray names = tableNames(table);

    // The mark is on disk before the preset folder or any file in it, so
    // that however the install ends, the next start sees whether it ended.
    // It holds nothing, so it is created in place: no half of it can exist.
    const bool cutShort = mark.exists();
    // A mark found here was left by an earlier run, so it is kept as it is; making it again would
    // add nothing.
    if (!cutShort)
    {
        // Without a place for the mark nothing is installed at all, because a later start could
        // not tell a half-filled folder from a finished one.
        if (!mark.getParentDirectory().createDirectory())
            return;
        // There is no O_EXCL, so a mark that appeared since the check above is opened instead of
        // being an error. The process's umask narrows the 0666 permissions.
        const int fd = ::open(mark.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            return;
        ::close(fd);
        // The mark's whole message is that its name exists, so it is the folder entry that has to
        // reach the disk, ahead of the first preset file.
        syncFolder(mark.getParentDirectory());
    }

    // A cut-short install leaves the file it was writing; without the mark
    // no install was cut short, and the hidden file is some other write's.
    if (cutShort)
        for (const juce::File& part : partFilesIn(folder, names))
            part.deleteFile();
    // A negative size is raised to 0 before the conversion, as -1 would otherwise become the
    // largest size_t. The loop does not stop to judge each file; the check after it decides by
    // what stands in the folder.
    for (int32_t i = 0; i < table.count; ++i)
        layer.installPresetFile(names[i], table.data[i], size_t(juce::jmax(0, table.sizes[i])), {});

    // Only with every file in place (each synced as it was written, and now
    // their names) does the mark go; otherwise the next start goes on.
    for (const juce::String& name : names)
        if (!isThere(folder.getChildFile(name)))
            return;
    // The names are synced before the mark goes. In the other order a power cut could lose a
    // preset's entry and the mark together, and nothing would prompt another try. If the removal
    // itself is lost, the mark merely reappears and the install runs once more.
    syncFolder(folder);
    mark.deleteFile();
}
