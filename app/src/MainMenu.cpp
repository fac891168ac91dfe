#include "app/MainMenu.h"

#include "app/SorvantaFirstController.h"
#include "foundation/LocalizedStringTable.h"

namespace lumoro {

namespace {

struct Entry {
    const char* titleKey;  // empty: a separator
    const char* command;
    const char* key;
};

plat::MenuItemPtr submenu(const std::string& titleKey, std::initializer_list<Entry> entries,
                          SorvantaFirstController& controller, const std::function<void()>& quit) {
    auto menu = plat::Menu::make(LocalizedStringTable::lookup(titleKey));
    for (const Entry& entry : entries) {
        if (!*entry.titleKey) {
            menu->addItem(plat::MenuItem::separator());
            continue;
        }
        const std::string command = entry.command;
        plat::MenuItem::Action action;
        if (command == command::kTerminate) action = [quit](std::any) { quit(); };
        else action = [&controller, command](std::any sender) { controller.perform(command, std::move(sender)); };
        auto item = plat::MenuItem::make(LocalizedStringTable::lookup(entry.titleKey), std::move(action), entry.key);
        item->setRepresentedObject(command);
        menu->addItem(item);
    }
    auto holder = plat::MenuItem::make(menu->title());
    holder->setSubmenu(menu);
    return holder;
}

}  // namespace

plat::MenuPtr makeMainMenu(SorvantaFirstController& controller, std::function<void()> quit) {
    auto bar = plat::Menu::make();
    bar->addItem(submenu("Menu.Application",
                         {{"Menu.About", command::kAboutAction, ""},
                          {"", "", ""},
                          {"Menu.Preferences", command::kOpenSettings, ","},
                          {"", "", ""},
                          {"Menu.Logout", command::kLogout, ""},
                          {"Menu.Quit", command::kTerminate, "q"}},
                         controller, quit));
    bar->addItem(submenu("Menu.File",
                         {{"Menu.NewMessage", command::kNewMessage, "n"},
                          {"Menu.NewGroup", command::kNewGroup, ""},
                          {"Menu.NewSecretChat", command::kNewSecretChat, ""},
                          {"", "", ""},
                          {"Menu.ImportContacts", command::kImportContacts, ""}},
                         controller, quit));
    bar->addItem(submenu("Menu.View",
                         {{"Menu.Profile", command::kSettings, ""},
                          {"Menu.ShowMedia", command::kShowMedia, ""},
                          {"Menu.ClearHistory", command::kClearChatHistory, ""},
                          {"", "", ""},
                          {"Menu.Back", command::kBackOrClose, ""}},
                         controller, quit));
    bar->addItem(submenu("Menu.Help", {{"Menu.AskQuestion", command::kAskQuestion, ""}}, controller, quit));
    return bar;
}

std::string commandOf(const plat::MenuItem& item) {
    if (const auto* command = std::any_cast<std::string>(&item.representedObject())) return *command;
    return {};
}

}  // namespace lumoro
