/*
 * Copies a rectangle of the root window, pixel by pixel, into an image the caller owns.
 */
#include "support/ScreenPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

juce::Image readScreen(juce::Rectangle<int> area)
{
    // Opened on the first call and kept for later ones; a failed opening is kept too.
    static Display* const display = XOpenDisplay(nullptr);
    if (display == nullptr || area.isEmpty())
        return {};
    XSync(display, False);
    // The area must lie wholly on the screen, or the server answers BadMatch.
    XImage* shot = XGetImage(display, DefaultRootWindow(display), area.getX(), area.getY(), unsigned(area.getWidth()),
                             unsigned(area.getHeight()), AllPlanes, ZPixmap);
    if (shot == nullptr)
        return {};
    juce::Image picture(juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const unsigned long pixel = XGetPixel(shot, x, y);
            // The shifts fit 8-bit channels laid out as 0xRRGGBB: 0xFF8000 gives 255, 128, 0.
            picture.setPixelAt(x, y,
                               juce::Colour(juce::uint8((pixel & shot->red_mask) >> 16),
                                            juce::uint8((pixel & shot->green_mask) >> 8),
                                            juce::uint8(pixel & shot->blue_mask)));
        }
    XDestroyImage(shot);
    return picture;
}
