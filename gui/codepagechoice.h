#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "telvo/types.h"

class QWidget;

namespace telvo::gui {

// The user menu's entry: the contact's code page, or the account's default.
constexpr uint16_t kCodepageCommand = 1160;

// Asks, window-modal, for the code page of the contact's texts and keeps the choice.
void chooseContactCodepage(QWidget* parent, ICQSession* session, uint32_t uin);

// When the contact's code page lacks characters of text: asks, window-modal,
// naming them, which code page that carries it (UTF-8 always offered) to send
// in, and calls chosen with it; a contact keeps the choice. False when the
// text can be sent as it is.
bool askForCarryingCodepage(QWidget* parent, ICQSession* session, uint32_t uin,
                            const std::string& text, std::function<void(int)> chosen);

}  // namespace telvo::gui
