#pragma once

#include "imaging/SxPropertySet.h"
#include "widgets/core/SxCallOutBox.h"
#include "widgets/core/SxCallbacks.h"
#include "widgets/core/SxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class SxAdvertisementClass;
class SxImageButton;

// What the notifications need of the main component.
class SxAdvertisementCallback
{
public:
    virtual ~SxAdvertisementCallback() = default;
    virtual bool allowsNotifications() { return true; }
    // Opens a web page in the browser; false when the address was refused.
    virtual bool openWebPage(const juce::String& address) = 0;
};

// One announcement: an id, a picture, the page its click opens and the
// applications it is not shown to. It comes from the remote property list or
// from a reminder file left on disk.
class SxQvelNotification : public juce::Button::Listener
{
public:
    explicit SxQvelNotification(const juce::String& address);
    ~SxQvelNotification() override;

    // Downloads and reads the remote property list (worker thread). A failed
    // connection, an oversized answer or a parse failure leave it empty.
    void fetch();
    // Downloads and decodes the picture when there is none yet (worker
    // thread); false when there is still none.
    bool downloadPicture();
    // Whether the bundle identifier contains one of the blacklist entries
    // (empty entries block nothing).
    bool isBlacklisted(const juce::String& bundleIdentifier) const;
    // Ids become keys of the shown list: only short plain names are taken.
    bool hasUsableId() const;
    // Makes the picture button (message thread); nothing without a picture.
    void buildImageButton();

    // The picture was clicked: the page opens, then the announcement goes.
    void buttonClicked(juce::Button* button) override;

    void loadFromPropertySet(const SxPropertySet& set);
    void saveToPropertySet(SxPropertySet& set) const;

    SxAdvertisementCallback* callback = nullptr; // not owned
    SxAdvertisementClass* owner = nullptr;       // not owned
    juce::String address;
    juce::String id;
    juce::Image picture;
    juce::String imageAddress;
    juce::String targetAddress;
    juce::StringArray blacklist;
    std::unique_ptr<SxImageButton> imageButton; // shown in the holder while the call-out is up
    juce::String blacklistText;
    // A reminder's own files, as found on disk (none for a fetched one).
    juce::File reminderFile, reminderPicture;
};

// The worker that fetches an announcement: it only downloads and decodes;
// every component is made on the message thread afterwards.
class SxSetupQvelNotifications : public juce::Thread
{
public:
    // fetchList false: only the picture of a reminder is downloaded.
    SxSetupQvelNotifications(SxQvelNotification* notification, SxAdvertisementClass* owner, bool fetchList,
                             const juce::String& bundleIdentifier);
    ~SxSetupQvelNotifications() override;
    void run() override;

private:
    SxQvelNotification* notification; // not owned
    SxAdvertisementClass* owner;      // not owned
    const bool fetchList;
    const juce::String bundleIdentifier;
};

// The zero-sized notification component of the main window: it shows one
// announcement at a time in a call-out box at the top bar's "productsButton"
// and records the ids it has shown, which never show again. Everything runs
// on the message thread except the download.
class SxAdvertisementClass : public juce::Component,
                             public juce::Button::Listener,
                             public juce::AsyncUpdater,
                             public SxControlChangedCallback
{
public:
    SxAdvertisementClass();
    // Stops the download and waits for the worker.
    ~SxAdvertisementClass() override;

    // Every "*.qvelNotification" file under the reminders folder.
    virtual juce::Array<juce::File> listStoredNotifications();
    virtual void loadStoredNotifications();
    virtual void showNotification(SxQvelNotification* notification);
    virtual juce::String queryText() { return {}; }
    virtual void acceptTextA(const juce::String&) {}
    virtual void acceptTextB(const juce::String&) {}
    virtual bool queryFlag() { return true; }
    // The entry point: a reminder from disk, else the remote announcement.
    virtual void showNextNotification();
    virtual void closeNotification();
    virtual void dismissNotification() { buttonClicked(nullptr); }
    virtual bool isNotificationShown(const SxQvelNotification& notification);
    virtual void markNotificationShown();
    // The settings value "remoteNotificationUrl"; empty (off) by default.
    virtual juce::String getRemoteNotificationUrl();

    void buttonClicked(juce::Button* button) override;
    void handleAsyncUpdate() override;
    void controlChanged(juce::Component* source) override;

    // The application's folder of notification files and its two sub-folders.
    juce::File getNotificationsRoot() const;
    juce::File getShownListFile() const
    {
        return getNotificationsRoot().getChildFile("Notifications/notification.plist");
    }
    juce::File getRemindersFolder() const { return getNotificationsRoot().getChildFile("RemindNotifications"); }

    SxAdvertisementCallback* callback = nullptr; // not owned
    SxComponent* getHolder() const { return holder.get(); }
    SxCallOutBox* getCallOutBox() const { return callOutBox.getComponent(); }
    SxQvelNotification* getCurrent() const { return current.get(); }
    bool isFetching() const { return fetchThread != nullptr; }

private:
    void startWorker(bool fetchList);
    void stopWorker();

    std::unique_ptr<SxComponent> holder;
    // The main component deletes its children when it goes, the box among them.
    juce::Component::SafePointer<SxCallOutBox> callOutBox;
    std::unique_ptr<SxSetupQvelNotifications> fetchThread;
    bool remindersNotRead = true;
    std::unique_ptr<SxQvelNotification> current;
    std::vector<std::unique_ptr<SxQvelNotification>> reminders;
};
