/*
 * Fetches an announcement, a property list and a picture, on a worker thread, shows the picture as
 * a button in a call-out box, and records its id so that it is not shown again.
 * showNextNotification takes a stored reminder first and otherwise asks the remote address. The
 * worker fills the current announcement and then triggers handleAsyncUpdate, which joins it on the
 * message thread before checking and showing the result. Until that join the worker holds plain
 * pointers to the announcement and to its owner, so both must outlive it.
 */
#include "app/SxAdvertisementClass.h"

#include "app/GenericAppComponent.h"
#include "imaging/Base64Cipher.h"
#include "imaging/ImageFileWriter.h"
#include "imaging/PixelBox.h"
#include "imaging/RAWJuceImageFormat.h"
#include "platform/UserFolders.h"
#include "widgets/core/SxCallOutBox.h"
#include "widgets/core/SxImageButton.h"

namespace
{
// What the server may send: a property list of a few keys and one picture.
constexpr size_t maximumListBytes = 256 * 1024;
constexpr size_t maximumPictureBytes = 16 * 1024 * 1024;
// Waits for the worker to stop are derived from this: three times 5000 ms, so 15 seconds.
constexpr int connectionTimeoutMs = 5000;
// The shown list and the reminders are our own small files.
constexpr juce::int64 maximumLocalFileBytes = 32 * 1024 * 1024;

// The whole answer of a plain HTTP GET, when it is a 200 within the limit.
// The worker's exit request ends the read between chunks.
bool download(const juce::String& address, size_t limit, juce::MemoryBlock& body)
{
    body.reset();
    const juce::URL url(address.trim());
    const juce::String scheme = url.getScheme().toLowerCase();
    // An address with another scheme or without a host is refused before a stream is opened.
    if ((scheme != "http" && scheme != "https") || url.getDomain().isEmpty())
        return false;
    // Starts at 0, so a stream that reports no status fails the test for 200.
    int status = 0;
    std::unique_ptr<juce::InputStream> stream =
        url.createInputStream(juce::URL::InputStreamOptions(juce::URL::ParameterHandling::inAddress)
                                  .withConnectionTimeoutMs(connectionTimeoutMs)
                                  .withStatusCode(&status));
    if (stream == nullptr || status != 200)
        return false;
    char chunk[8192];
    for (;;)
    {
        if (juce::Thread::currentThreadShouldExit())
            return false;
        const int read = stream->read(chunk, int(sizeof(chunk)));
        if (read <= 0)
            break;
        // Tested before appending, so the body never grows past the limit. With a limit of 262144
        // bytes, 260000 held and 8192 just read make 268192, and the whole download fails rather
        // than being cut short.
        if (body.getSize() + size_t(read) > limit)
            return false;
        body.append(chunk, size_t(read));
    }
    return body.getSize() > 0;
}

// A picture through the program's checked decoders; null when it is none.
juce::Image decodePicture(const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return {};
    // The stream reads the caller's bytes without copying them, so they must stay in place until
    // the decoder returns.
    juce::MemoryInputStream in(data, size, false);
    return loadImageWithDefaultFormats(in);
}

// A property list of outside origin (a download or a file on disk).
bool readPropertyList(const juce::String& text, SxPropertySet& set)
{
    const std::unique_ptr<juce::XmlElement> root = parsePlistText(text);
    if (root == nullptr)
        return false;
    restoreFromPlistXml(set, *root);
    return true;
}

bool readPropertyListFile(const juce::File& file, SxPropertySet& set)
{
    // The size is checked before the file is loaded, since loading takes the whole text into
    // memory.
    if (!file.existsAsFile() || file.getSize() > maximumLocalFileBytes)
        return false;
    return readPropertyList(file.loadFileAsString(), set);
}

// Takes ownership of the box: the caller must have cleared its own pointer and must not use the
// box afterwards.
void releaseCallOutBox(SxCallOutBox* box)
{
    // The box may be reporting from inside its own handler: it goes once
    // that has returned.
    std::shared_ptr<SxCallOutBox> held(box, [](SxCallOutBox* b) { delete b; });
    held->owner = nullptr;
    held->setVisible(false);
    if (juce::Component* parent = held->getParentComponent())
        parent->removeChildComponent(held.get());
    // The empty function is there for its capture. It holds the last reference, so the box is
    // deleted on the message thread once the queue has let go of this message.
    juce::MessageManager::callAsync([held] {});
}
} // namespace

// ---- SxQvelNotification ---------------------------------------------------------------

SxQvelNotification::SxQvelNotification(const juce::String& fromAddress) : address(fromAddress)
{
}

SxQvelNotification::~SxQvelNotification()
{
    if (imageButton != nullptr)
        imageButton->removeListener(this);
}

// Runs on the worker. Each failure returns before a field is written, so a new announcement keeps
// its empty id and hasUsableId stops it later.
void SxQvelNotification::fetch()
{
    if (address.isEmpty())
        return;
    juce::MemoryBlock body;
    if (!download(address, maximumListBytes, body))
        return;
    SxPropertySet set;
    if (!readPropertyList(body.toString(), set))
        return;
    id = set.getStringValue("notificationID");
    imageAddress = set.getStringValue("imageURL");
    targetAddress = set.getStringValue("navigateToURL");
    blacklistText = set.getStringValue("blacklist");
    if (blacklistText.isNotEmpty())
    {
        // The list is split at commas and trimmed: "com.one, com.two" gives two entries.
        juce::StringArray pieces;
        pieces.addTokens(blacklistText, ",", {});
        for (const juce::String& piece : pieces)
            blacklist.add(piece.trim());
    }
}

// Blocks on the network, so the worker calls it. A picture that is already there, from a stored
// reminder for instance, costs no download.
bool SxQvelNotification::downloadPicture()
{
    if (picture.isValid())
        return true;
    if (imageAddress.isEmpty())
        return false;
    juce::MemoryBlock body;
    if (download(imageAddress, maximumPictureBytes, body))
        picture = decodePicture(body.getData(), body.getSize());
    return picture.isValid();
}

// An entry matches anywhere in the identifier, with case counting: "com.example" also blocks
// "com.example.paint".
bool SxQvelNotification::isBlacklisted(const juce::String& bundleIdentifier) const
{
    const juce::String bundle = bundleIdentifier.trim();
    for (const juce::String& entry : blacklist)
        // An empty entry (a trailing comma) would otherwise block everyone.
        if (entry.trim().isNotEmpty() && bundle.contains(entry.trim()))
            return true;
    return false;
}

// The id becomes a key in the shown list, so it is held to 1 to 64 plain ASCII characters.
// "spring-2.1" passes; ".spring" and "a/b" do not.
bool SxQvelNotification::hasUsableId() const
{
    if (id.isEmpty() || id.length() > 64 || id.startsWithChar('.'))
        return false;
    return id.containsOnly("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-");
}

// Must run on the message thread before showNotification, which refuses an announcement without a
// button. A second call keeps the first button.
void SxQvelNotification::buildImageButton()
{
    if (!picture.isValid() || imageButton != nullptr)
        return;
    imageButton = std::make_unique<SxImageButton>("mainImageButton");
    // One picture serves the normal, hover and pressed states. The button is not sized to it here,
    // because showNotification sets the bounds.
    imageButton->setImages(false, true, true, picture, 1.0f, {}, picture, 1.0f, {}, picture, 1.0f, {});
    imageButton->addListener(this);
}

// The page is opened before the owner is told to dismiss the announcement. Either pointer may be
// null, and its step is then left out.
void SxQvelNotification::buttonClicked(juce::Button*)
{
    if (callback != nullptr)
        callback->openWebPage(targetAddress);
    if (owner != nullptr)
        owner->dismissNotification();
}

void SxQvelNotification::loadFromPropertySet(const SxPropertySet& set)
{
    id = set.getStringValue("notificationID");
    // The embedded picture is decoded only for an announcement with an id, as one without is never
    // shown.
    if (set.containsKey("image") && id.isNotEmpty())
    {
        const std::string bytes = base64Decode(set.getStringValue("image").toStdString());
        picture = decodePicture(bytes.data(), bytes.size());
    }
    blacklistText = set.getStringValue("blacklistString");
    address = set.getStringValue("notificationURL");
    id = set.getStringValue("notificationID");
    imageAddress = set.getStringValue("imageURL");
    targetAddress = set.getStringValue("navigateToURL");
}

// Writes the keys that loadFromPropertySet reads, so a key renamed in one must be renamed in the
// other.
void SxQvelNotification::saveToPropertySet(SxPropertySet& set) const
{
    set.setStringValue("notificationID", id);
    if (picture.isValid() && picture.getWidth() > 0 && picture.getHeight() > 0)
    {
        // A first guess at the JPEG's size, a quarter of a byte per pixel: 512 x 512 reserves
        // 65536 bytes. The stream grows when that is too little.
        juce::MemoryOutputStream out(size_t(picture.getWidth() * picture.getHeight() / 4));
        ImageWriteOptions options;
        options.jpegQuality = 80;
        const SxRef<SxImageRgbaBytes> pixels = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(picture));
        // When encoding fails the key is left out and the other fields are still saved, among them
        // the address the picture can be fetched from.
        if (encodeImage(*pixels, ImageFileType::jpeg, out, options))
            set.setStringValue("image", juce::String(base64Encode(static_cast<const uint8_t*>(out.getData()),
                                                                  uint32_t(out.getDataSize()))));
    }
    set.setStringValue("blacklistString", blacklistText);
    set.setStringValue("notificationURL", address);
    set.setStringValue("notificationID", id);
    set.setStringValue("imageURL", imageAddress);
    set.setStringValue("navigateToURL", targetAddress);
}

// ---- SxSetupQvelNotifications ------------------------------------------------------------

SxSetupQvelNotifications::SxSetupQvelNotifications(SxQvelNotification* toFetch, SxAdvertisementClass* notifier,
                                                   bool fetchTheList, const juce::String& bundle)
    : juce::Thread({}), notification(toFetch), owner(notifier), fetchList(fetchTheList), bundleIdentifier(bundle)
{
}

// run() uses the announcement and the owner through plain pointers, so the thread must have ended
// before this object goes.
SxSetupQvelNotifications::~SxSetupQvelNotifications()
{
    stopThread(3 * connectionTimeoutMs);
}

void SxSetupQvelNotifications::run()
{
    // A reminder already has its fields from its file, so only its picture is fetched.
    if (fetchList)
        notification->fetch();
    // No download for an announcement that will not be shown here; whether
    // it was shown before is checked on the message thread.
    if (notification->hasUsableId() && !notification->isBlacklisted(bundleIdentifier))
        notification->downloadPicture();
    // Triggered even when nothing was fetched, since handleAsyncUpdate also has to drop the
    // finished worker: while it is kept, showNextNotification starts nothing new. A worker told to
    // stop leaves its owner alone.
    if (!threadShouldExit())
        owner->triggerAsyncUpdate();
}

// ---- SxAdvertisementClass ----------------------------------------------------------------

SxAdvertisementClass::SxAdvertisementClass()
{
    // Clicks pass through this component and its children to whatever lies beneath.
    setInterceptsMouseClicks(false, false);
}

SxAdvertisementClass::~SxAdvertisementClass()
{
    // The worker goes first because it can still trigger an update; cancelling before it has
    // stopped could leave a new one pending on a destroyed object.
    stopWorker();
    cancelPendingUpdate();
    if (callOutBox != nullptr)
    {
        if (GenericAppComponent* main = ::getMainComponent())
            main->exitModalComponent(callOutBox);
        // The box is deleted right here, so it must have no owner left to report to.
        callOutBox->owner = nullptr;
        delete callOutBox.getComponent();
    }
    // After the box, which was built around the holder that this destroys.
    closeNotification();
}

void SxAdvertisementClass::stopWorker()
{
    if (fetchThread == nullptr)
        return;
    // The request ends a download between two chunks. The wait leaves room for a connection
    // attempt that has yet to time out.
    fetchThread->signalThreadShouldExit();
    fetchThread->stopThread(3 * connectionTimeoutMs);
    fetchThread.reset();
}

// Without a main component a fixed name stands in, so a path comes back either way.
juce::File SxAdvertisementClass::getNotificationsRoot() const
{
    GenericAppComponent* main = ::getMainComponent();
    const juce::String name = main != nullptr ? main->getApplicationName() : juce::String("Zovuviru");
    return UserFolders::localApplicationData().getChildFile(name);
}

// Subfolders are searched too.
juce::Array<juce::File> SxAdvertisementClass::listStoredNotifications()
{
    return getRemindersFolder().findChildFiles(juce::File::findFiles, true, "*.qvelNotification");
}

// A file that cannot be read or is too large is skipped and stays on disk.
void SxAdvertisementClass::loadStoredNotifications()
{
    for (const juce::File& file : listStoredNotifications())
    {
        SxPropertySet set;
        if (!readPropertyListFile(file, set))
            continue;
        auto notification = std::make_unique<SxQvelNotification>(juce::String());
        notification->callback = callback;
        notification->owner = this;
        notification->loadFromPropertySet(set);
        // The files are the ones found here, never names built from the id.
        notification->reminderFile = file;
        // The picture lies beside its reminder: "spring.qvelNotification" goes with
        // "spring.qvelPicture".
        notification->reminderPicture = file.withFileExtension("qvelPicture");
        reminders.push_back(std::move(notification));
    }
}

void SxAdvertisementClass::showNotification(SxQvelNotification* notification)
{
    GenericAppComponent* main = ::getMainComponent();
    // One box at a time: a second would overwrite the pointer and the holder of the first.
    if (main == nullptr || notification == nullptr || notification->imageButton == nullptr || callOutBox != nullptr)
        return;
    PixelBox fitted(0.0f, 0.0f, float(notification->picture.getWidth()), float(notification->picture.getHeight()));
    fitAspectRectCentred(fitted, PixelBox(0.0f, 0.0f, 512.0f, 512.0f));
    holder = std::make_unique<SxComponent>();
    // int() drops the fraction and the added pixel makes up for it: a width of 341.3 becomes 342,
    // and a whole 512 becomes 513.
    holder->setSize(int(fitted.right - fitted.left) + 1, int(fitted.bottom - fitted.top) + 1);
    holder->addAndMakeVisible(notification->imageButton.get());
    // Given as an expression on the parent's size, so the button fills the holder.
    notification->imageButton->setBounds("0, 0, left + parent.width, top + parent.height");

    // The box points at the middle of the top edge, unless the products button sits in a parent.
    // Then it points at that button, whose bounds are converted to the main component's
    // coordinates.
    juce::Rectangle<int> target(main->getWidth() / 2, 0, 1, 1);
    if (main->productsButton != nullptr && main->productsButton->getParentComponent() != nullptr)
        target = main->getLocalArea(main->productsButton->getParentComponent(), main->productsButton->getBounds());
    callOutBox = new SxCallOutBox(*holder, target, main, false);
    callOutBox->owner = this;
    main->enterModalComponent(callOutBox, false);
}

// Call on the message thread. Each call takes at most one announcement, and the reminder files are
// read on the first call only.
void SxAdvertisementClass::showNextNotification()
{
    if (remindersNotRead)
    {
        loadStoredNotifications();
        remindersNotRead = false;
    }
    const juce::String remote = getRemoteNotificationUrl();
    // An empty address switches off stored reminders as well. A worker still kept means that the
    // current announcement is in use, and replacing it below would pull it from under that thread.
    if (remote.isEmpty() || fetchThread != nullptr || callOutBox != nullptr)
        return;
    if (callback != nullptr && !callback->allowsNotifications())
        return;

    // Reminders come before the network, the last one read first.
    if (!reminders.empty())
    {
        current = std::move(reminders.back());
        reminders.pop_back();
        current->callback = callback;
        current->owner = this;
        // A picture embedded in the reminder wins; the file beside it is read only without one and
        // within the size limit.
        if (!current->picture.isValid() && current->reminderPicture.existsAsFile() &&
            current->reminderPicture.getSize() <= maximumLocalFileBytes)
            current->picture = loadImageWithDefaultFormats(current->reminderPicture);
        // A reminder is used up when it is taken, shown or not.
        current->reminderPicture.deleteFile();
        current->reminderFile.deleteFile();
        // With the picture at hand no worker is needed, but the same checks in handleAsyncUpdate
        // still decide whether it is shown.
        if (current->picture.isValid())
            triggerAsyncUpdate();
        else
            startWorker(false); // the picture comes from its address, off the message thread
        return;
    }

    current = std::make_unique<SxQvelNotification>(remote);
    current->callback = callback;
    current->owner = this;
    startWorker(true);
}

// The current announcement must be set before this. The bundle identifier is fetched here, on the
// message thread, so that the worker need not ask the main component.
void SxAdvertisementClass::startWorker(bool fetchList)
{
    GenericAppComponent* main = ::getMainComponent();
    fetchThread = std::make_unique<SxSetupQvelNotifications>(current.get(), this, fetchList,
                                                             main != nullptr ? main->getBundleIdentifier() : "");
    fetchThread->startThread();
}

void SxAdvertisementClass::handleAsyncUpdate()
{
    if (fetchThread != nullptr)
    {
        // The wait has no limit but is short, because triggering this update is the worker's last
        // step. After it the announcement belongs to the message thread alone.
        fetchThread->stopThread(-1);
        fetchThread.reset();
    }
    // A fetch that failed at any step ends here without a message.
    if (current == nullptr || !current->picture.isValid() || !current->hasUsableId())
        return;
    GenericAppComponent* main = ::getMainComponent();
    // Checked again because a reminder that had its picture comes here without passing through the
    // worker.
    if (main != nullptr && current->isBlacklisted(main->getBundleIdentifier()))
        return;
    if (isNotificationShown(*current))
        return;
    current->buildImageButton();
    showNotification(current.get());
}

void SxAdvertisementClass::closeNotification()
{
    // A second call finds no holder and does nothing.
    if (holder == nullptr)
        return;
    holder->removeAllChildren(); // the picture button stays with its announcement
    holder.reset();
}

// A missing or unreadable list counts as not shown. The list maps each id to true.
bool SxAdvertisementClass::isNotificationShown(const SxQvelNotification& notification)
{
    SxPropertySet shown;
    if (!readPropertyListFile(getShownListFile(), shown))
        return false;
    return shown.getBoolValue(notification.id, false);
}

void SxAdvertisementClass::markNotificationShown()
{
    if (current == nullptr)
        return;
    // Only reminders have files; a fetched announcement has empty paths here.
    if (current->reminderPicture != juce::File())
        current->reminderPicture.deleteFile();
    if (current->reminderFile != juce::File())
        current->reminderFile.deleteFile();
    if (!current->hasUsableId())
        return;

    const juce::File file = getShownListFile();
    SxPropertySet shown;
    // A list that cannot be read is started afresh. One that can keeps its earlier ids, since the
    // new id is added to what was read.
    if (!readPropertyListFile(file, shown))
        shown = SxPropertySet();
    shown.setBoolValue(current->id, true);
    // The folder may not exist before the first announcement is recorded, and the write needs it.
    file.getParentDirectory().createDirectory();
    const std::unique_ptr<juce::XmlElement> xml = createPlistXml(shown);
    // Written to a temporary file and moved over the old list, so a failed
    // write leaves the old list.
    juce::XmlElement::TextFormat format; // UTF-8, lines of 60, no document type
    format.lineWrapLength = 60;
    xml->writeTo(file, format);
}

// Empty without settings too, which showNextNotification takes as switched off. Trimming makes an
// address of blanks count as empty.
juce::String SxAdvertisementClass::getRemoteNotificationUrl()
{
    GenericAppComponent* main = ::getMainComponent();
    if (main == nullptr || main->getSettings() == nullptr)
        return {};
    return main->getSettings()->getValue("remoteNotificationUrl").trim();
}

void SxAdvertisementClass::buttonClicked(juce::Button*)
{
    // Recorded first, while the current announcement still gives the id and the reminder's files.
    markNotificationShown();
    closeNotification();
    if (callOutBox != nullptr)
    {
        if (GenericAppComponent* main = ::getMainComponent())
            main->exitModalComponent(callOutBox);
        SxCallOutBox* box = callOutBox.getComponent();
        // Cleared before the release, so that the next announcement does not find the old box
        // still counted as open while it waits to be deleted.
        callOutBox = nullptr;
        releaseCallOutBox(box);
    }
}

void SxAdvertisementClass::controlChanged(juce::Component* source)
{
    // Only the box now open counts. The null test matters because a null source would otherwise
    // equal an empty box pointer.
    if (source != nullptr && source == callOutBox)
        dismissNotification();
}
