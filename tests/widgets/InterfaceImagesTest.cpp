/*
 * Checks loadInterfaceImage, which turns a name without a file extension into a juce::Image. One
 * test compares decoded sizes with a table, the next builds a long list of names and asks only
 * that they decode, and the last passes the path of a file written on the spot. The tests share no
 * state, so they can run in any order. A failed lookup shows up as an invalid image, which is why
 * the checks go through isValid.
 */
#include "widgets/core/SxImages.h"

#include <gtest/gtest.h>

namespace
{
// Sizes that layouts depend on: widgets size themselves from these images.
TEST(InterfaceImages, imagesWithADocumentedSizeDecodeAtIt)
{
    // Sizes are in image pixels, not screen units: the tool button drawn at 50 x 27 is stored here
    // as 100 x 54.
    struct Case
    {
        const char* name;
        int width, height;
    };
    // State variants listed beside their base name have the same size, so swapping one for the
    // other does not change a size taken from the image. Pieces of a panel row share a height: the
    // top row of ui_rpanel is 52 + 118 + 52 = 222 pixels wide and 54 high.
    const Case cases[] = {
        {"ui_slider_thumb_phone", 38, 38},
        {"breaker-bar", 2, 35},
        {"butn_blu-dialog-r", 194, 62},
        {"butn_blu-dialog-r-down", 194, 62},
        {"ImageListCloseButton", 184, 62},
        {"ImageListCloseButton-down", 184, 62},
        {"butn_blk-dialog-r", 194, 62},
        {"butn_blk-dialog-long", 386, 62},
        {"butn_blk-dialog-long-down", 386, 62},
        {"activity-window2", 472, 338},
        {"ui_bpanel-left", 52, 54},
        {"ui_bpanel-center", 118, 54},
        {"ui_bpanel-right", 52, 54},
        {"ui_rpanel-top-left", 52, 54},
        {"ui_rpanel-top-center", 118, 54},
        {"ui_rpanel-top-right", 52, 54},
        {"ui_rpanel-bottom-left", 52, 54},
        {"ui_rpanel-bottom-center", 118, 54},
        {"ui_rpanel-bottom-right", 52, 54},
        {"ui_inset-rpanel-top", 446, 54},
        {"ui_inset-rpanel-center", 446, 54},
        {"butn_tool", 102, 60},
        {"butn_tool-down", 102, 60},
        {"Notify_Number_Circle", 26, 26},
        {"check_box_square_inactive", 32, 32},
        {"check_box_square_active", 32, 32},
        {"swipe_dot_normal", 15, 15},
        {"swipe_dot_active", 15, 15},
        {"ShareTableButton_Down", 516, 72},
        {"breaker-bar_share", 294, 2},
        {"tab_breaker_bar_gradient", 100, 16},
        {"tab_breaker_bar_dot", 12, 12},
        {"drag-image-here", 544, 544},
        {"ui_arrow-left", 82, 60},
        {"ui_arrow-right", 82, 60},
        {"Button_Cyan_Left", 12, 46},
        {"Button_Cyan_Right_Active", 12, 46},
        {"layer_lock", 40, 40},
        {"tab-app-name-l", 178, 60},
        // The detail tool's button (50 x 27 on screen) and the "Adjust" tab.
        {"tool_ellipse", 100, 54},
        {"tool_ellipse_hover", 100, 54},
        {"tool_ellipse_active", 100, 54},
        {"icon_Mtab_adjust", 100, 54},
        {"icon_Mtab_adjust_active", 100, 54},
    };
    for (const Case& c : cases)
    {
        const juce::Image image = loadInterfaceImage(c.name);
        // A missing image ends the test here, because its width and height would read as 0 and
        // only add noise. Rows after it are then not checked in that run.
        ASSERT_TRUE(image.isValid()) << c.name;
        // Size mismatches do not stop the loop, so one run reports them for several images, with
        // the name telling which row failed.
        EXPECT_EQ(image.getWidth(), c.width) << c.name;
        EXPECT_EQ(image.getHeight(), c.height) << c.name;
    }
}

// Every image the widgets, panels and frame name is in the table, spelled as
// they spell it ("-active" and "_active" both occur).
TEST(InterfaceImages, everyNamedImageIsEmbedded)
{
    juce::StringArray names;
    // Names that follow no common pattern are written out whole. The regular families are put
    // together from fragments in the loops that follow.
    for (const char* n : {"Button_Cyan_Left",
                          "Button_Cyan_Center",
                          "Button_Cyan_Right",
                          "Button_Cyan_Left_Active",
                          "Button_Cyan_Center_Active",
                          "Button_Cyan_Right_Active",
                          "buttonArrowR",
                          "buttonArrowR-down",
                          "tool_divider_1",
                          "tool_divider_2or4",
                          "tool_divider_3",
                          "tool_divider-line",
                          "icon_vert_divider",
                          "icon_tab_home",
                          "icon_tab_home_down",
                          "activity-window_small",
                          "ui_inset-rpanel-bottom",
                          "ui_butn-bar_preset",
                          "ui_butn-bar_shadowtop",
                          "ui_butn-bar_shadowbottom",
                          "ui_slider-thumb",
                          "butn_close",
                          "box_big_drag_here",
                          "bar_top-shadow",
                          "ui_arrow-up",
                          "ui_arrow-down",
                          "ui_arrow_down_grey",
                          "tool_random-style",
                          "tool_random-style-down",
                          "tool_save-preset",
                          "tool_save-preset-down",
                          "tool_delete-preset",
                          "tool_delete-preset-down",
                          "butn-style-bar-stretch",
                          "butn-style-bar-stretch_mac",
                          "butn-style-bar-stretch_mac_multiApps",
                          "shadow-preset",
                          "shadow-image-list",
                          "ImageListBorder",
                          "ImageListOpenerPlaceholder",
                          "ImageListOpenerBackground",
                          "ImageListPanelShadow",
                          "Thumbnail_Number-Circle",
                          "butn_favorite",
                          "butn_favorite_active",
                          "Ellipse_New_Toolbar",
                          "Ellipse_New_Toolbar_Active",
                          "eyedropper_cursor",
                          "layer_dim",
                          "layer_hide",
                          "layer_show",
                          "layer_layer_inactive",
                          "layer_layer_selected",
                          "layer_name_bkgnd",
                          "sublayer_fx_inactive",
                          "sublayer_fx_selected",
                          "tab-app-name-l-active",
                          "tab-app-name-r",
                          "tab-app-name-r-active"})
        names.add(n);
    // Gives six names, from tool_arrowL to tool_arrowR-down. The empty state stands for the plain
    // image, and the juce::String wrapper is needed because two C string literals cannot be joined
    // with +.
    for (const char* side : {"L", "R"})
        for (const char* state : {"", "-hover", "-down"})
            names.add(juce::String("tool_arrow") + side + state);
    // Gives eight names, such as doc_shadow-up-L and doc_shadow-cntr-B.
    for (const char* corner : {"up-L", "up-R", "low-L", "low-R", "cntr-T", "cntr-B", "cntr-L", "cntr-R"})
        names.add(juce::String("doc_shadow-") + corner);
    // Two sets of 14 pieces give 28 names. The active pieces are listed in full rather than made
    // with a suffix loop, because L_left-active and L_right-active take a hyphen where the others
    // take an underscore.
    for (const char* set : {"seg_phone_", "seg_small_"})
        for (const char* piece :
             {"L_left", "L_right", "C_left", "C_right", "R_left", "R_right", "center", "L_left-active",
              "L_right-active", "C_left_active", "C_right_active", "R_left_active", "R_right_active", "center_active"})
            names.add(juce::String(set) + piece);
    // The platform suffix comes after the state, as in butn-style-bar-active_mac, so the active
    // forms belong in the inner list. Three suffixes and four bars give 12 names.
    for (const char* suffix : {"", "_mac", "_mac_multi"})
        for (const char* bar :
             {"butn-style-bar", "butn-style-bar-active", "butn-style-bar-l", "butn-style-bar-l-active"})
            names.add(juce::String(bar) + suffix);
    for (const char* tool : {"tool_crop", "tool_get-photo", "tool_info", "tool_move", "tool_move_active",
                             "tool_original", "tool_pan-clear", "tool_pan-down", "tool_pan-hover", "tool_products",
                             "tool_random-style-hover", "tool_random-style-hover_light", "tool_random-style_light",
                             "tool_randomize", "tool_redo", "tool_save", "tool_undo", "tool_zoom-in", "tool_zoom-out"})
        names.add(tool);
    // Here the active form is regular, so each stem yields a pair, for example icon_Mtab_eraser
    // and icon_Mtab_eraser_active.
    for (const char* m :
         {"append_preset", "brush-on", "eraser", "brush_orig", "brush_restore", "brush_paint", "eye-dropper", "reset"})
    {
        names.add(juce::String("icon_Mtab_") + m);
        names.add(juce::String("icon_Mtab_") + m + "_active");
    }
    // Same pairing, but the second state is _down: tool_M_add and tool_M_add_down.
    for (const char* m : {"add", "add_lessSpace", "delete", "delete_lessSpace", "layer_duplicate", "layer_fx"})
    {
        names.add(juce::String("tool_M_") + m);
        names.add(juce::String("tool_M_") + m + "_down");
    }
    // No separator goes between the stem and the kind, so the results read tool_ellipseadd and
    // tool_ellipsedelete_hover.
    for (const char* kind : {"add", "delete"})
        for (const char* state : {"", "_hover", "_active"})
            names.add(juce::String("tool_ellipse") + kind + state);

    // A non-fatal check, so a single run lists every name that fails to load instead of stopping
    // at the first.
    for (const juce::String& name : names)
        EXPECT_TRUE(loadInterfaceImage(name).isValid()) << name;
    EXPECT_TRUE(loadInterfaceImage("icon_png").isValid()) << "the application icon is a named resource";
    // The counterpart that gives the loop its meaning: an unknown name yields an invalid image,
    // not a placeholder that would let misspelled names pass.
    EXPECT_FALSE(loadInterfaceImage("no-such-image").isValid());
}

// Covers the fallback for names outside the table: a full path is read from disk, while a relative
// one finds nothing.
TEST(InterfaceImages, aNameThatIsNotEmbeddedIsLookedUpAsAPath)
{
    // This only picks an unused name in the temporary folder; the file itself appears when the
    // stream below writes to it.
    const juce::File file = juce::File::createTempFile(".png");
    // The unequal 7 by 5 size makes the result recognisable: no entry in the size table above is 7
    // pixels wide.
    juce::Image image(juce::Image::ARGB, 7, 5, true);
    {
        // The inner scope destroys the stream, which flushes and closes the file before it is read
        // back. Without it the loader could see an incomplete PNG.
        juce::FileOutputStream out(file);
        ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
    }
    EXPECT_EQ(loadInterfaceImage(file.getFullPathName()).getWidth(), 7);
    // The file still exists at this point, so the failure comes from the relative path and not
    // from a missing picture.
    EXPECT_FALSE(loadInterfaceImage("relative/" + file.getFileName()).isValid()) << "no fixed folder is assumed";
    // Must stay after both lookups, since the first one reads the file.
    file.deleteFile();
}
} // namespace
