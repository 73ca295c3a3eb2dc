// Announcements fetched over HTTP from a server on 127.0.0.1 that the test
// starts, and reminders left on disk, shown over a real main window.

#include "AppTestSupport.h"

#include "app/SxAdvertisementClass.h"
#include "imaging/RAWJuceImageFormat.h"
#include "support/ScreenPixels.h"
#include "widgets/core/SxCallOutBox.h"
#include "widgets/core/SxImageButton.h"

#include <cstdlib>
#include <map>
#include <mutex>

using namespace AppTest;

namespace
{
// A small HTTP server on 127.0.0.1: GET of a known path answers its body,
// anything else 404. It records every requested path.
class LoopbackServer : private juce::Thread
{
public:
    // Port 0 lets the system pick a free port, so several servers can run side by side. The socket
    // is bound before the thread starts, which means address() is usable as soon as the
    // constructor returns.
    LoopbackServer() : juce::Thread("loopback http")
    {
        listener.createListener(0, "127.0.0.1");
        startThread();
    }
    // The thread uses listener, mutex and both containers, so it has to end before those members
    // are destroyed. A test may already have called stop(); running it a second time does no harm.
    ~LoopbackServer() override { stop(); }

    // The order matters. The exit flag is set first, then closing the listener wakes the thread
    // out of waitForNextConnection(), and only then does stopThread() wait up to five seconds for
    // run() to return. Without the close, the thread would sit waiting for a client.
    void stop()
    {
        signalThreadShouldExit();
        listener.close();
        stopThread(5000);
    }

    // The port comes from the bound socket, so an address is good for this server object and this
    // run only. A setting that keeps one must be rewritten or removed afterwards.
    juce::String address(const juce::String& path) const
    {
        return "http://127.0.0.1:" + juce::String(listener.getBoundPort()) + path;
    }
    // Serving a path again replaces its earlier body, which lets a test change the announcement
    // between fetches. The path has to equal the requested one exactly, including any query part.
    void serve(const juce::String& path, const juce::MemoryBlock& body)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        bodies[path] = body;
    }
    void serve(const juce::String& path, const juce::String& text)
    {
        // The byte count leaves out the terminating null, so the client receives the text and
        // nothing after it.
        serve(path, juce::MemoryBlock(text.toRawUTF8(), text.getNumBytesAsUTF8()));
    }
    // Returns a copy taken under the lock, because the server thread may add to the list while a
    // test is looking at it.
    juce::StringArray requests() const
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return requested;
    }

private:
    void run() override
    {
        while (!threadShouldExit())
        {
            // The caller owns the returned socket. Clients are answered one after another on this
            // thread, and each connection closes when its pointer goes out of scope. Null means
            // the listener was closed or failed, which ends the loop.
            std::unique_ptr<juce::StreamingSocket> client(listener.waitForNextConnection());
            if (client == nullptr)
                break;
            answer(*client);
        }
    }

    void answer(juce::StreamingSocket& client)
    {
        juce::String head;
        char c = 0;
        // Reads one byte at a time up to the blank line that ends the request head, or up to 8192
        // characters. A client that closes early or stays silent for two seconds gets no answer
        // and is not recorded.
        while (!head.endsWith("\r\n\r\n") && head.length() < 8192)
        {
            if (client.waitUntilReady(true, 2000) != 1 || client.read(&c, 1, true) != 1)
                return;
            head += juce::String::charToString(c);
        }
        // Takes the second word of the request line: "GET /offer.png HTTP/1.1" gives "/offer.png".
        // The method is not looked at.
        const juce::String path = head.upToFirstOccurrenceOf("\r\n", false, false)
                                      .fromFirstOccurrenceOf(" ", false, false)
                                      .upToFirstOccurrenceOf(" ", false, false);
        juce::MemoryBlock body;
        bool found = false;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            // Recorded before the lookup and before the reply, so unknown paths are listed too,
            // and a client that has its answer is certain to be in the list.
            requested.add(path);
            if (auto it = bodies.find(path); it != bodies.end())
            {
                // The body is copied so that the lock is not held during the socket writes below.
                body = it->second;
                found = true;
            }
        }
        // An unknown path leaves body empty, so the 404 goes out with a Content-Length of 0. The
        // connection is announced as closing because the socket is destroyed once this method
        // returns.
        const juce::String reply = juce::String(found ? "HTTP/1.1 200 OK" : "HTTP/1.1 404 Not Found") +
                                   "\r\nContent-Length: " + juce::String(int(body.getSize())) +
                                   "\r\nConnection: close\r\n\r\n";
        client.write(reply.toRawUTF8(), int(reply.getNumBytesAsUTF8()));
        if (body.getSize() > 0)
            client.write(body.getData(), int(body.getSize()));
    }

    juce::StreamingSocket listener;
    // Guards bodies and requested, which the test's thread and the server thread share. Mutable so
    // that the const requests() can lock it.
    mutable std::mutex mutex;
    std::map<juce::String, juce::MemoryBlock> bodies;
    juce::StringArray requested;
};

juce::MemoryBlock pngOf(int width, int height, juce::Colour colour)
{
    // The last argument leaves the pixels uninitialised; the clear() on the next line fills all of
    // them with the one colour.
    juce::Image image(juce::Image::RGB, width, height, false);
    image.clear(image.getBounds(), colour);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream(image, out);
    return out.getMemoryBlock();
}

juce::String propertyList(const std::map<juce::String, juce::String>& values)
{
    // Values are all stored as strings. The same form serves both as the server's announcement and
    // as a reminder file on disk.
    SxPropertySet set;
    for (const auto& [key, value] : values)
        set.setStringValue(key, value);
    return createPlistXml(set)->toString();
}

// A main component with its interface, in a real window, as the main window
// builds it; announcement addresses that pass the checks are recorded.
struct Frame
{
    // Declared first and therefore destroyed last, after the window and the other members.
    MainComponentWidgetHost host;
    juce::DocumentWindow window{"Zovuviru", juce::Colours::black, 0};
    // Frame has no delete for it: the component is handed to buildAsContent() with the window, and
    // the destructor takes it out again through clearContentComponent().
    ShadeAppComponent* app = new ShadeAppComponent();
    juce::StringArray opened;

    Frame()
    {
        // The host is installed before the interface is built, and the destructor removes it only
        // after the content has been cleared.
        WidgetHost::install(&host);
        buildAsContent(window, *app);
        app->setSize(1024, 700);
        window.setVisible(true);
        // The launcher is global and captures this Frame, so the destructor must reset it.
        // Returning true without opening anything keeps a browser from starting during the tests.
        GenericAppComponent::setWebPageLauncher(
            [this](const juce::String& address)
            {
                opened.add(address);
                return true;
            });
        pump(50);
    }
    ~Frame()
    {
        // Lets loading and fetching finish before the component goes away. The result is not
        // checked, so teardown carries on even if the wait runs out.
        pumpUntil([this] { return idle(*app) && !notifications().isFetching(); });
        GenericAppComponent::setWebPageLauncher(nullptr);
        window.clearContentComponent();
        WidgetHost::install(nullptr);
    }

    SxAdvertisementClass& notifications() { return *app->notificationComponent; }
    // Null while no announcement is on show; the tests wait on this to see a box appear or go.
    SxCallOutBox* box() { return notifications().getCallOutBox(); }

    void loadPhoto()
    {
        const juce::File file =
            writePhoto(*gradientPhoto(300, 200), TestEnvironment::makeTempFolder("notify").getChildFile("photo.png"));
        // A failed ASSERT here leaves loadPhoto() only. The calling test goes on with its next
        // line, though it is already marked as failed.
        ASSERT_TRUE(app->loadImageFile(file, false));
        ASSERT_TRUE(pumpUntil([this] { return idle(*app); }));
    }
};

class Announcements : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A proxy named in the environment would be sent the requests meant for 127.0.0.1.
        unsetenv("http_proxy");
        // Every test starts without shown ids or reminders.
        frame = std::make_unique<Frame>();
        root = frame->notifications().getNotificationsRoot();
        root.getChildFile("Notifications").deleteRecursively();
        root.getChildFile("RemindNotifications").deleteRecursively();
        settings().setValue("currentSaveCount_v2", 6);
        // The port differs from run to run, so the address is written anew for each test and
        // removed in TearDown().
        settings().setValue("remoteNotificationUrl", server.address("/notify/WinOS.qvelNotification"));
        server.serve("/pictures/spring.png", pngOf(1024, 768, juce::Colours::orange));
    }
    void TearDown() override
    {
        // The frame goes first, while the server member is still running, so a fetch under way can
        // end. The settings are then reached through the global main component, which may be null
        // by now; settings() would go through the frame that was just destroyed.
        frame.reset();
        if (GenericAppComponent* main = ::getMainComponent(); main != nullptr && main->getSettings() != nullptr)
            main->getSettings()->removeValue("remoteNotificationUrl");
    }
    juce::PropertiesFile& settings() { return *frame->app->getSettings(); }

    // Replaces whatever announcement was served before. The picture is the one SetUp() put on the
    // same server, so a complete fetch makes two requests: the list, then the picture.
    void serveAnnouncement(const juce::String& id, const juce::String& target, const juce::String& blacklist = {})
    {
        server.serve("/notify/WinOS.qvelNotification",
                     propertyList({{"notificationID", id},
                                   {"imageURL", server.address("/pictures/spring.png")},
                                   {"navigateToURL", target},
                                   {"blacklist", blacklist}}));
    }
    // The list is keyed by announcement id, with "1" as the value of one that was shown. If the
    // file's text does not parse as a property list, the id counts as not shown.
    bool shownListHolds(const juce::String& id)
    {
        const std::unique_ptr<juce::XmlElement> xml =
            parsePlistText(root.getChildFile("Notifications/notification.plist").loadFileAsString());
        if (xml == nullptr)
            return false;
        SxPropertySet set;
        restoreFromPlistXml(set, *xml);
        return set.getStringValue(id) == "1";
    }

    // Declared before frame so that it outlives it: members are destroyed in reverse order, and
    // the frame's destructor may still be waiting for a fetch.
    LoopbackServer server;
    std::unique_ptr<Frame> frame;
    juce::File root;
};

TEST_F(Announcements, withoutAnAddressNothingIsReadOrFetched)
{
    // Overwrites the address from SetUp() while the server still has an announcement to give, so
    // an empty request list cannot come from a lack of content.
    settings().setValue("remoteNotificationUrl", juce::String());
    serveAnnouncement("spring", "http://example.com/spring");
    frame->loadPhoto();
    // The load decides at once whether to fetch; what it posted has had its turn.
    ASSERT_TRUE(handleMessagesPostedSoFar());
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(frame->box(), nullptr);
    EXPECT_FALSE(frame->notifications().isFetching());
}

TEST_F(Announcements, fetchedPictureShowsAtTheProductsButtonAndAClickRecordsIt)
{
    serveAnnouncement("spring-2026", "http://example.com/spring?from=app");
    frame->loadPhoto();
    ASSERT_TRUE(pumpUntil([&] { return frame->box() != nullptr; }, 15000));
    // Compares the whole list, so an extra request, a missing one or a different order fails as
    // well.
    EXPECT_EQ(server.requests(), juce::StringArray({"/notify/WinOS.qvelNotification", "/pictures/spring.png"}));
    GenericAppComponent& app = *frame->app;
    SxComponent* holder = frame->notifications().getHolder();
    ASSERT_NE(holder, nullptr);
    // The height follows the picture's proportions: 513 * 768 / 1024 is 384.75, expected here as
    // 385. The reminder test below has the same width with a 200 by 100 picture.
    EXPECT_EQ(holder->getWidth(), 513);
    EXPECT_EQ(holder->getHeight(), 385);
    // The box has to be a direct child of the app, because its bounds are compared below with the
    // button's bounds converted to the app's coordinates.
    EXPECT_EQ(frame->box()->getParentComponent(), &app);
    // The box hangs below the products button, its arrow at the button.
    const juce::Rectangle<int> button =
        app.getLocalArea(app.productsButton->getParentComponent(), app.productsButton->getBounds());
    const juce::Rectangle<int> box = frame->box()->getBounds();
    EXPECT_GE(box.getY(), button.getY()); // the arrow reaches over the button's edge
    EXPECT_LE(box.getY(), button.getBottom() + 20);
    EXPECT_TRUE(box.getX() <= button.getCentreX() && button.getCentreX() <= box.getRight());
    pump(300);
    if (const juce::String folder = juce::SystemStats::getEnvironmentVariable("ZOV_SCREENSHOT_DIR", {});
        folder.isNotEmpty())
    {
        juce::File file = juce::File(folder).getChildFile("notification_callout.png");
        // FileOutputStream adds to the end of an existing file, so an earlier screenshot has to be
        // removed first.
        file.deleteFile();
        juce::FileOutputStream out(file);
        juce::PNGImageFormat().writeImageToStream(app.createComponentSnapshot(app.getLocalBounds()), out);
    }

    // Looks for the button by component ID first, and then by name among the holder's direct
    // children.
    auto* picture = dynamic_cast<SxImageButton*>(holder->findChildWithID("mainImageButton"));
    if (picture == nullptr)
        for (juce::Component* child : holder->getChildren())
            if (child->getName() == "mainImageButton")
                picture = dynamic_cast<SxImageButton*>(child);
    ASSERT_NE(picture, nullptr);
    // The click is delivered through the message queue, so its effects show only after the pumping
    // below.
    picture->triggerClick();
    ASSERT_TRUE(pumpUntil([&] { return frame->box() == nullptr; }, 3000));
    EXPECT_EQ(frame->opened, juce::StringArray({"http://example.com/spring?from=app"}));
    EXPECT_TRUE(shownListHolds("spring-2026"));
    EXPECT_FALSE(juce::Component::getCurrentlyModalComponent() != nullptr &&
                 juce::Component::getCurrentlyModalComponent() == frame->box());

    // A restart fetches again but shows nothing.
    frame.reset();
    // The old frame must be gone before this one is built. A plain assignment would construct the
    // new Frame first, and the old one's destructor would then clear the host and launcher the new
    // one had just installed. SetUp() does not run again, so the list of shown ids stays on disk.
    frame = std::make_unique<Frame>();
    frame->loadPhoto();
    // The first run made two requests, so a third shows that the new frame has asked for the
    // announcement again.
    ASSERT_TRUE(pumpUntil([&] { return server.requests().size() >= 3; }, 15000));
    ASSERT_TRUE(pumpUntil([&] { return !frame->notifications().isFetching(); }, 15000));
    // The fetch's answer has been taken on the message thread; what that posted has had its turn.
    ASSERT_TRUE(handleMessagesPostedSoFar());
    EXPECT_EQ(frame->box(), nullptr);
}

TEST_F(Announcements, onlyWebPagesAreOpened)
{
    for (const char* target : {"file:///etc/passwd", "javascript:alert(1)"})
    {
        // The two targets need different ids: a dismissed announcement is entered in the shown
        // list, and the second round would show nothing under the same id.
        const juce::String id = juce::String("odd-") + juce::String(juce::String(target).hashCode());
        serveAnnouncement(id, target);
        frame->app->showPendingNotification();
        ASSERT_TRUE(pumpUntil([&] { return frame->box() != nullptr; }, 15000)) << target;
        frame->notifications().getCurrent()->imageButton->triggerClick();
        ASSERT_TRUE(pumpUntil([&] { return frame->box() == nullptr; }, 3000));
        EXPECT_TRUE(frame->opened.isEmpty()) << target;
        EXPECT_TRUE(shownListHolds(id)) << "dismissed all the same";
    }
}

TEST_F(Announcements, aRemoteIdNeverBecomesAPath)
{
    // Where "RemindNotifications/" + id + ".qvelPicture" would point.
    const juce::File canaryPicture = root.getParentDirectory().getChildFile("canary.qvelPicture");
    // With the id "../../canary", the first ".." leads from RemindNotifications back to root and
    // the second to root's parent, which is where both canary files are put.
    const juce::File canaryNote = root.getParentDirectory().getChildFile("canary.qvelNotification");
    ASSERT_TRUE(canaryPicture.replaceWithText("keep me"));
    ASSERT_TRUE(canaryNote.replaceWithText("keep me"));
    serveAnnouncement("../../canary", "http://example.com/");
    frame->app->showPendingNotification();
    // Waits for at least one request rather than an exact number, so the test holds whether the id
    // is refused before or after the picture is fetched.
    ASSERT_TRUE(pumpUntil([&] { return server.requests().size() >= 1 && !frame->notifications().isFetching(); }));
    ASSERT_TRUE(handleMessagesPostedSoFar());
    EXPECT_EQ(frame->box(), nullptr) << "an id that is not a plain name is refused";
    // Dismissing with nothing on show must neither touch the canary files nor enter the refused id
    // in the shown list.
    frame->notifications().dismissNotification();
    EXPECT_TRUE(canaryPicture.existsAsFile());
    EXPECT_TRUE(canaryNote.existsAsFile());
    EXPECT_FALSE(shownListHolds("../../canary"));
    canaryPicture.deleteFile();
    canaryNote.deleteFile();
}

TEST_F(Announcements, blacklistEntriesMatchInsideTheBundleIdentifier)
{
    struct Case
    {
        const char* blacklist;
        const char* bundle;
        bool blocked;
    } cases[] = {
        {"xyz, abc", "com.abc.app", true},
        {"xyz, abc", "zzz", false},
        {"abc,", "com.abc.app", true},
        {"abc,", "zzz", false},
        {"", "zzz", false},
        {" , ", "zzz", false},
    };
    // "xyz, abc" blocks "com.abc.app" because the piece "abc" occurs inside it, once the blank
    // after the comma is ignored. "abc," and " , " also leave pieces with nothing in them; those
    // must not count as a match, or "zzz" would be blocked too.
    for (const Case& c : cases)
    {
        serveAnnouncement("b", "http://example.com/", c.blacklist);
        SxQvelNotification notification(server.address("/notify/WinOS.qvelNotification"));
        notification.fetch();
        // Shows that the announcement really was read; without it, the cases expecting false could
        // pass on a failed fetch.
        ASSERT_EQ(notification.id, "b");
        EXPECT_EQ(notification.isBlacklisted(c.bundle), c.blocked) << "\"" << c.blacklist << "\" for " << c.bundle;
    }
}

TEST(SxQvelNotification, aSavedReminderReadsBackWithItsPicture)
{
    SxQvelNotification saved("http://127.0.0.1/notify");
    saved.id = "winter";
    saved.targetAddress = "https://example.com/winter";
    saved.imageAddress = "http://127.0.0.1/winter.png";
    saved.blacklistText = "abc";
    saved.picture = juce::Image(juce::Image::RGB, 40, 30, true);
    saved.picture.clear(saved.picture.getBounds(), juce::Colours::darkblue);
    SxPropertySet set;
    saved.saveToPropertySet(set);
    // Built with an empty address, so the address checked below can only have come from the
    // property set.
    SxQvelNotification read({});
    read.loadFromPropertySet(set);
    EXPECT_EQ(read.id, "winter");
    EXPECT_EQ(read.address, "http://127.0.0.1/notify");
    EXPECT_EQ(read.targetAddress, saved.targetAddress);
    EXPECT_EQ(read.imageAddress, saved.imageAddress);
    EXPECT_EQ(read.blacklistText, "abc");
    EXPECT_TRUE(read.blacklist.isEmpty()) << "a reminder's blacklist text is not split";
    ASSERT_TRUE(read.picture.isValid());
    EXPECT_EQ(read.picture.getWidth(), 40);
    // Dark blue has a blue value of 139. The pixel is the middle of the 40 by 30 picture, and a
    // difference of up to 8 is accepted.
    EXPECT_NEAR(read.picture.getPixelAt(20, 15).getBlue(), 139, 8);
}

TEST_F(Announcements, aReminderWithItsPictureShowsWithoutNetworkAndIsUsedUp)
{
    // With the server down, the picture shown can only come from the file on disk.
    server.stop();
    const juce::File folder = root.getChildFile("RemindNotifications");
    ASSERT_TRUE(folder.createDirectory());
    // The note and its picture share a base name, which is also the notificationID written into
    // the note.
    const juce::File note = folder.getChildFile("autumn.qvelNotification");
    const juce::File picture = folder.getChildFile("autumn.qvelPicture");
    ASSERT_TRUE(note.replaceWithText(propertyList({{"notificationID", "autumn"},
                                                   {"navigateToURL", "https://example.com/autumn"},
                                                   {"imageURL", server.address("/pictures/none.png")}})));
    const juce::MemoryBlock png = pngOf(200, 100, juce::Colours::teal);
    ASSERT_TRUE(picture.replaceWithData(png.getData(), png.getSize()));

    frame->app->showPendingNotification();
    ASSERT_TRUE(pumpUntil([&] { return frame->box() != nullptr; }, 5000));
    // Both files are already gone while the box is still open, so the reminder is used up by being
    // shown, not by being dismissed.
    EXPECT_FALSE(note.exists());
    EXPECT_FALSE(picture.exists());
    EXPECT_EQ(frame->notifications().getHolder()->getWidth(), 513);
    // 513 * 100 / 200 is 256.5, expected here as 257.
    EXPECT_EQ(frame->notifications().getHolder()->getHeight(), 257);
    frame->box()->releaseAttemptWhenModal(); // closed by a click outside
    ASSERT_TRUE(pumpUntil([&] { return frame->box() == nullptr; }, 3000));
    EXPECT_TRUE(frame->opened.isEmpty());
    EXPECT_TRUE(shownListHolds("autumn"));
}
} // namespace

namespace
{
// The screen as it is now, through ImageMagick's import.
juce::Image grabScreen(const juce::File& folder)
{
    const juce::File file = folder.getChildFile("screen.png");
    // Without this, a failed import would leave the previous screenshot behind under the same
    // name.
    file.deleteFile();
    const juce::String command = "timeout 20 import -window root '" + file.getFullPathName() + "' 2>/dev/null";
    // A failure or a timeout gives a null image. It has no pixels, so findColour() reports (-1,
    // -1) for it.
    if (std::system(command.toRawUTF8()) != 0)
        return {};
    return loadImageWithDefaultFormats(file);
}

// The centre of the pixels of that colour on the screen; (-1, -1) when there
// are fewer than a thousand.
juce::Point<int> findColour(const juce::Image& screen, juce::Colour colour)
{
    juce::int64 sumX = 0, sumY = 0, count = 0;
    // Looks at every second pixel in both directions, so each match stands for four pixels of the
    // screen.
    for (int y = 0; y < screen.getHeight(); y += 2)
        for (int x = 0; x < screen.getWidth(); x += 2)
            if (screen.getPixelAt(x, y).withAlpha(1.0f) == colour)
            {
                sumX += x;
                sumY += y;
                ++count;
            }
    // 250 matches count as 1000 pixels and are enough; 249 count as 996 and are not. The early
    // return also keeps the division below from ever seeing a count of zero.
    if (count * 4 < 1000)
        return {-1, -1};
    // For one solid rectangle the average lies inside it, which makes it a usable place to click.
    return {int(sumX / count), int(sumY / count)};
}

// Whether the program has handled all it had queued before now: the pointer
// moved onto its tool bar's open-photo button lights the button up through a
// repaint queued after it. (The button is 16 pixels from the left of the top
// bar; the window adds its 4-pixel border, 22-pixel title and 24-pixel menu bar.)
bool programCaughtUp(const juce::String& windowName)
{
    juce::ChildProcess search;
    if (!search.start(
            juce::StringArray{"timeout", "10", "xdotool", "search", "--onlyvisible", "--name", "^" + windowName + "$"},
            juce::ChildProcess::wantStdOut))
        return false;
    // The search prints one window id per line; the first is taken.
    const juce::String window = search.readAllProcessOutput().upToFirstOccurrenceOf("\n", false, false).trim();
    juce::ChildProcess geometry;
    if (window.isEmpty() ||
        !geometry.start(juce::StringArray{"timeout", "10", "xdotool", "getwindowgeometry", "--shell", window},
                        juce::ChildProcess::wantStdOut))
        return false;
    // With --shell the geometry comes as NAME=value lines, so X and Y can be looked up by name.
    juce::StringPairArray values;
    for (const juce::String& line : juce::StringArray::fromLines(geometry.readAllProcessOutput()))
        values.set(line.upToFirstOccurrenceOf("=", false, false), line.fromFirstOccurrenceOf("=", false, false));
    const juce::Point<int> corner(values["X"].getIntValue(), values["Y"].getIntValue());
    // By the figures above, the button starts 4 + 16 = 20 pixels across and the top bar 4 + 22 +
    // 24 = 50 down. 22 and 53 therefore begin a little inside them.
    const juce::Rectangle<int> button(corner.x + 22, corner.y + 53, 46, 26);
    // Has to be read before the pointer moves, since it is what the lit button is compared with.
    const juce::Image unlit = readScreen(button);
    const juce::String move = "timeout 20 xdotool mousemove --sync " + juce::String(button.getCentreX()) + " " +
                              juce::String(button.getCentreY());
    return std::system(move.toRawUTF8()) == 0 &&
           pumpUntil([&] { return visiblyDifferingShare(unlit, readScreen(button), 4) > 0.05; }, 20000, 20);
}

// The program with its own folders and settings, its web pages written to a
// file instead of a browser.
struct Program
{
    Program(const juce::File& folder, const juce::File& photo)
    {
        // The variables apply to the started program alone. The config folder is the one the test
        // has already written its settings file into.
        const juce::StringArray command{"env",
                                        "http_proxy=",
                                        "XDG_CONFIG_HOME=" + folder.getChildFile("config").getFullPathName(),
                                        "XDG_DATA_HOME=" + folder.getChildFile("data").getFullPathName(),
                                        "ZOV_WEB_PAGE_LOG=" + folder.getChildFile("pages.txt").getFullPathName(),
                                        ZOV_PROGRAM,
                                        photo.getFullPathName()};
        // With 0 as the flags no output is piped back, so the program cannot stall on a pipe
        // nobody reads.
        started = process.start(command, 0);
    }
    // Ends the program outright, so whatever a later run depends on has to be on disk before this
    // point.
    ~Program() { process.kill(); }
    juce::ChildProcess process;
    bool started = false;
};
} // namespace

TEST(AnnouncementsInTheProgram, showAfterThePhotoAndNeverAfterTheClick)
{
    unsetenv("http_proxy");
    LoopbackServer server;
    // findColour() compares for equality, so the picture is one flat colour and the search uses
    // the same constant.
    const juce::Colour orange(0xffff8000);
    server.serve("/notify/WinOS.qvelNotification", propertyList({{"notificationID", "first-light"},
                                                                 {"imageURL", server.address("/offer.png")},
                                                                 {"navigateToURL", "http://example.com/first-light"}}));
    server.serve("/offer.png", pngOf(1024, 768, orange));

    const juce::File folder = TestEnvironment::makeTempFolder("program-notify");
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "Zovuviru";
        options.filenameSuffix = "plist";
        juce::PropertiesFile settings(folder.getChildFile("config/Zovuviru/Zovuviru.plist"), options);
        settings.setValue("remoteNotificationUrl", server.address("/notify/WinOS.qvelNotification"));
        settings.setValue("currentSaveCount_v2", 6);
        // The program reads its settings from disk, so they must be written before it starts.
        ASSERT_TRUE(settings.saveIfNeeded());
    }
    const juce::File photo = TestEnvironment::sourceDir().getChildFile("samples/astronaut.png");
    const juce::File pages = folder.getChildFile("pages.txt");

    juce::Point<int> picture;
    {
        Program program(folder, photo);
        ASSERT_TRUE(program.started);
        ASSERT_TRUE(pumpUntil([&] { return server.requests().contains("/offer.png"); }, 60000))
            << server.requests().joinIntoString(", ");
        ASSERT_TRUE(pumpUntil(
            [&]
            {
                // Keeps the position from the latest try, so once the wait succeeds picture holds
                // the point to click.
                picture = findColour(grabScreen(folder), orange);
                return picture.x >= 0;
            },
            30000, processPollMilliseconds))
            << "the announcement never showed";
        const juce::Image shot = grabScreen(folder);
        if (const juce::String shots = juce::SystemStats::getEnvironmentVariable("ZOV_SCREENSHOT_DIR", {});
            shots.isNotEmpty())
            folder.getChildFile("screen.png").copyFileTo(juce::File(shots).getChildFile("notification_program.png"));
        const juce::String click = "timeout 20 xdotool mousemove --sync " + juce::String(picture.x) + " " +
                                   juce::String(picture.y) + " click 1";
        ASSERT_EQ(std::system(click.toRawUTF8()), 0);
        // The whole log must equal this one address, so a second page opened by the click would
        // fail the comparison.
        EXPECT_TRUE(
            pumpUntil([&] { return pages.loadFileAsString().trim() == "http://example.com/first-light"; }, 20000))
            << pages.loadFileAsString();
        EXPECT_TRUE(
            pumpUntil([&] { return findColour(grabScreen(folder), orange).x < 0; }, 20000, processPollMilliseconds))
            << "the announcement never went";
    }

    // Started again, it fetches the list but shows nothing.
    const int before = server.requests().size();
    {
        Program program(folder, photo);
        ASSERT_TRUE(program.started);
        // The announcement's picture is fetched again (whether it was shown
        // before is decided on the message thread); once the window has
        // caught up, it would show.
        ASSERT_TRUE(pumpUntil([&] { return server.requests().size() > before + 1; }, 60000))
            << server.requests().joinIntoString(", ");
        // If the first run made two requests, before is 2: index 2 is the list and index 3 the
        // picture. The wait above therefore needs a size of at least 4.
        EXPECT_EQ(server.requests()[before + 1], "/offer.png");
        ASSERT_TRUE(programCaughtUp(photo.getFileName())) << "the tool bar's button never lit up";
        // findColour() gives -1 for x when the colour is not found, so a negative value means no
        // announcement is on the screen.
        EXPECT_LT(findColour(grabScreen(folder), orange).x, 0);
    }
    // The log is unchanged from the first run, so the second start opened no page of its own.
    EXPECT_EQ(pages.loadFileAsString().trim(), "http://example.com/first-light");
}
