<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="en">
<context>
    <name>AboutBox</name>
    <message>
        <source>About Telvo</source>
        <translation>О программе Telvo</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Версия %1</translation>
    </message>
    <message>
        <source>Built on %1</source>
        <translation>Собрано %1</translation>
    </message>
</context>
<context>
    <name>Alerts</name>
    <message>
        <source>Can&apos;t load message %1:%2</source>
        <translation>Не удалось загрузить сообщение %1: %2</translation>
    </message>
    <message>
        <source>Code for support: %1</source>
        <translation>Код для поддержки: %1</translation>
    </message>
</context>
<context>
    <name>AutoOpenPage</name>
    <message>
        <source>Never</source>
        <translation>Никогда</translation>
    </message>
    <message>
        <source>Only on mode change</source>
        <translation>Только при смене статуса</translation>
    </message>
    <message>
        <source>Always</source>
        <translation>Всегда</translation>
    </message>
    <message>
        <source>Urgent Messages</source>
        <translation>Срочные сообщения</translation>
    </message>
    <message>
        <source>Change tasklist icon</source>
        <translation>Менять значок на панели задач</translation>
    </message>
    <message>
        <source>Change Window title</source>
        <translation>Менять заголовок окна</translation>
    </message>
    <message>
        <source>Enable auto-open</source>
        <translation>Открывать автоматически</translation>
    </message>
    <message>
        <source>Show desktop notifications</source>
        <translation>Показывать уведомления на рабочем столе</translation>
    </message>
    <message>
        <source>Show the message text</source>
        <translation>Показывать текст сообщения</translation>
    </message>
    <message>
        <source>Silent in DND and Occupied modes</source>
        <translation>Без звука в режимах «Не беспокоить» и «Занят»</translation>
    </message>
    <message>
        <source>Desktop notifications</source>
        <translation>Уведомления на рабочем столе</translation>
    </message>
</context>
<context>
    <name>AwayPage</name>
    <message>
        <source>Mode:</source>
        <translation>Статус:</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Сообщение</translation>
    </message>
    <message>
        <source>Change to:</source>
        <translation>Переключать на:</translation>
    </message>
    <message>
        <source>Enabled modes</source>
        <translation>Для статусов</translation>
    </message>
    <message>
        <source>Away messages</source>
        <translation>Сообщения об отсутствии</translation>
    </message>
    <message>
        <source>On system lock-up</source>
        <translation>При блокировке системы</translation>
    </message>
    <message>
        <source>Away after</source>
        <translation>«Отошёл» через</translation>
    </message>
    <message>
        <source>N/A after</source>
        <translation>«Недоступен» через</translation>
    </message>
    <message>
        <source>minutes (0 never)</source>
        <translation>мин. (0 — никогда)</translation>
    </message>
    <message>
        <source>When the desktop is idle</source>
        <translation>При бездействии</translation>
    </message>
</context>
<context>
    <name>AwayWindow</name>
    <message>
        <source>User is unavailable (%1)</source>
        <translation>Контакт недоступен (%1)</translation>
    </message>
    <message>
        <source>User is Currently not available</source>
        <translation>Контакт сейчас недоступен</translation>
    </message>
    <message>
        <source>ICQ#:</source>
        <translation>ICQ#:</translation>
    </message>
    <message>
        <source>Nick:</source>
        <translation>Ник:</translation>
    </message>
    <message>
        <source>Don&apos;t show for this user</source>
        <translation>Не показывать для этого контакта</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Сообщение</translation>
    </message>
</context>
<context>
    <name>ChatStrings</name>
    <message>
        <source>Chat.Chat system configuration</source>
        <comment>9000</comment>
        <extracomment>options notebook: tab text, full stop, page title</extracomment>
        <translation>Чат.Настройки чата</translation>
    </message>
    <message>
        <source>Go top when line received</source>
        <comment>9001</comment>
        <extracomment>chat options page; 9002 and 9003 stand around a number field</extracomment>
        <translation>Поднимать окно при новой строке</translation>
    </message>
    <message>
        <source>Hide window if inactive for more than</source>
        <comment>9002</comment>
        <extracomment>chat options page; 9002 and 9003 stand around a number field</extracomment>
        <translation>Скрывать окно при бездействии дольше</translation>
    </message>
    <message>
        <source>minutes (0 to disable)</source>
        <comment>9003</comment>
        <extracomment>chat options page; 9002 and 9003 stand around a number field</extracomment>
        <translation>мин. (0 — никогда)</translation>
    </message>
    <message>
        <source>Sending file to %s (ICQ# %d)</source>
        <comment>9100</comment>
        <extracomment>file transfer window title; %s is the nick, %d the ICQ number</extracomment>
        <translation>Отправка файла: %s (ICQ# %d)</translation>
    </message>
    <message>
        <source>Receiving file from %s (ICQ# %d)</source>
        <comment>9101</comment>
        <extracomment>file transfer window title; %s is the nick, %d the ICQ number</extracomment>
        <translation>Приём файла: %s (ICQ# %d)</translation>
    </message>
    <message>
        <source>File already exists</source>
        <comment>9102</comment>
        <extracomment>title of the existing-file dialog</extracomment>
        <translation>Файл уже существует</translation>
    </message>
</context>
<context>
    <name>ChatWindow</name>
    <message>
        <source>Chat Window</source>
        <translation>Окно чата</translation>
    </message>
    <message>
        <source>Anonymous</source>
        <translation>Аноним</translation>
    </message>
    <message>
        <source>Show the peer&apos;s lines in my colours</source>
        <translation>Показывать строки собеседника моими цветами</translation>
    </message>
    <message>
        <source>Your line</source>
        <translation>Ваша строка</translation>
    </message>
</context>
<context>
    <name>ConnectionLine</name>
    <message>
        <source>Connecting…</source>
        <translation>Подключение…</translation>
    </message>
    <message>
        <source>Lost (%1 s)</source>
        <translation>Связь потеряна (%1 с)</translation>
    </message>
    <message>
        <source>Lost</source>
        <translation>Связь потеряна</translation>
    </message>
    <message>
        <source>Busy (%1 s)</source>
        <translation>Сервер занят (%1 с)</translation>
    </message>
    <message>
        <source>Rejected</source>
        <translation>Отклонено</translation>
    </message>
    <message>
        <source>Not answering</source>
        <translation>Нет ответа</translation>
    </message>
</context>
<context>
    <name>ContactFilter</name>
    <message>
        <source>Filter</source>
        <translation>Фильтр</translation>
    </message>
</context>
<context>
    <name>ContactList</name>
    <message>
        <source>Contacts</source>
        <translation>Контакты</translation>
    </message>
    <message>
        <source>awaiting authorization</source>
        <translation>ожидает авторизации</translation>
    </message>
    <message numerus="yes">
        <source>%n unread</source>
        <translation>
            <numerusform>%n непрочитанное</numerusform>
            <numerusform>%n непрочитанных</numerusform>
            <numerusform>%n непрочитанных</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Conversation</name>
    <message>
        <source>sent directly</source>
        <translation>отправлено напрямую</translation>
    </message>
    <message>
        <source>URL</source>
        <translation>URL</translation>
    </message>
    <message>
        <source>Chat invitation</source>
        <translation>Приглашение в чат</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Файл</translation>
    </message>
    <message>
        <source>Authorization request</source>
        <translation>Запрос авторизации</translation>
    </message>
    <message>
        <source>Authorization refused</source>
        <translation>В авторизации отказано</translation>
    </message>
    <message>
        <source>Authorization granted</source>
        <translation>Авторизация получена</translation>
    </message>
    <message>
        <source>You were added</source>
        <translation>Вас добавили</translation>
    </message>
    <message>
        <source>Web pager</source>
        <translation>Веб-пейджер</translation>
    </message>
    <message>
        <source>E-mail express</source>
        <translation>Экспресс-письмо</translation>
    </message>
    <message>
        <source>Not delivered</source>
        <translation>Не доставлено</translation>
    </message>
</context>
<context>
    <name>CoreStrings</name>
    <message>
        <source>Not connected to ICQ Network</source>
        <comment>1</comment>
        <extracomment>alert box text</extracomment>
        <translation>Нет подключения к сети ICQ</translation>
    </message>
    <message>
        <source>Can&apos;t load contact list</source>
        <comment>2</comment>
        <extracomment>alert box text</extracomment>
        <translation>Не удалось загрузить список контактов</translation>
    </message>
    <message>
        <source>Can&apos;t deliver direct message, try thru server</source>
        <comment>3</comment>
        <extracomment>alert box text</extracomment>
        <translation>Не удалось доставить сообщение напрямую, отправьте через сервер</translation>
    </message>
    <message>
        <source>Invalid search</source>
        <comment>4</comment>
        <extracomment>alert box text</extracomment>
        <translation>Неверный запрос поиска</translation>
    </message>
    <message>
        <source>Graphic interface was busy, can&apos;t update info</source>
        <comment>5</comment>
        <extracomment>alert box text</extracomment>
        <translation>Интерфейс был занят, данные не обновлены</translation>
    </message>
    <message>
        <source>Can&apos;t find contact list file, created a new one</source>
        <comment>6</comment>
        <extracomment>alert box text</extracomment>
        <translation>Файл списка контактов не найден, создан новый</translation>
    </message>
    <message>
        <source>User&apos;s information saved on server</source>
        <comment>7</comment>
        <extracomment>alert box text</extracomment>
        <translation>Ваши данные сохранены на сервере</translation>
    </message>
    <message>
        <source>Can&apos;t update user&apos;s information on server</source>
        <comment>8</comment>
        <extracomment>alert box text</extracomment>
        <translation>Не удалось обновить ваши данные на сервере</translation>
    </message>
    <message>
        <source>Authorization mode changed on server</source>
        <comment>9</comment>
        <extracomment>alert box text</extracomment>
        <translation>Режим авторизации на сервере изменён</translation>
    </message>
    <message>
        <source>Can&apos;t change authorization mode on server</source>
        <comment>10</comment>
        <extracomment>alert box text</extracomment>
        <translation>Не удалось изменить режим авторизации на сервере</translation>
    </message>
    <message>
        <source>Can&apos;t find server&apos;s name, using default</source>
        <comment>11</comment>
        <extracomment>alert box text</extracomment>
        <translation>Имя сервера не найдено, используется сервер по умолчанию</translation>
    </message>
    <message>
        <source>Timeout in chat session initialization</source>
        <comment>12</comment>
        <extracomment>alert box text</extracomment>
        <translation>Истекло время ожидания при запуске чата</translation>
    </message>
    <message>
        <source>Can&apos;t load DCPLUS.DLL, translation disabled</source>
        <comment>13</comment>
        <extracomment>alert box text</extracomment>
        <translation>Не удалось загрузить DCPLUS.DLL, перекодировка отключена</translation>
    </message>
    <message>
        <source>Message too long to send thru server</source>
        <comment>14</comment>
        <extracomment>alert box text</extracomment>
        <translation>Сообщение слишком длинное для отправки через сервер</translation>
    </message>
    <message>
        <source>Telvo Main settings for %s (ICQ# %d)</source>
        <comment>50</comment>
        <extracomment>title of the options notebook: nick and ICQ number</extracomment>
        <translation>Настройки Telvo для %s (ICQ# %d)</translation>
    </message>
    <message>
        <source>Read Next</source>
        <comment>107</comment>
        <extracomment>button or field label of the message window</extracomment>
        <translation>Следующее</translation>
    </message>
    <message>
        <source>Close</source>
        <comment>108</comment>
        <extracomment>button or field label of the message window</extracomment>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Add to list</source>
        <comment>109</comment>
        <extracomment>button or field label of the message window</extracomment>
        <translation>Добавить в список</translation>
    </message>
    <message>
        <source>Refuse</source>
        <comment>110</comment>
        <extracomment>button or field label of the message window</extracomment>
        <translation>Отказать</translation>
    </message>
    <message>
        <source>Authorize</source>
        <comment>111</comment>
        <extracomment>button or field label of the message window</extracomment>
        <translation>Авторизовать</translation>
    </message>
    <message>
        <source>Send thru server</source>
        <comment>112</comment>
        <extracomment>button or field label of the message window</extracomment>
        <translation>Через сервер</translation>
    </message>
    <message>
        <source>Send</source>
        <comment>113</comment>
        <extracomment>button or field label of the message window</extracomment>
        <translation>Отправить</translation>
    </message>
    <message>
        <source>Reply</source>
        <comment>114</comment>
        <extracomment>button or field label of the message window</extracomment>
        <translation>Ответить</translation>
    </message>
    <message>
        <source>Create object</source>
        <comment>115</comment>
        <extracomment>button or field label of the message window</extracomment>
        <translation>Создать ярлык</translation>
    </message>
    <message>
        <source>Open</source>
        <comment>116</comment>
        <extracomment>button or field label of the message window</extracomment>
        <translation>Открыть</translation>
    </message>
    <message>
        <source>Authorize me</source>
        <comment>117</comment>
        <extracomment>button or field label of the message window</extracomment>
        <translation>Запросить авторизацию</translation>
    </message>
    <message>
        <source>Accept</source>
        <comment>128</comment>
        <extracomment>button or field label of the message window</extracomment>
        <translation>Принять</translation>
    </message>
    <message>
        <source>Reject</source>
        <comment>129</comment>
        <extracomment>button or field label of the message window</extracomment>
        <translation>Отклонить</translation>
    </message>
    <message>
        <source>Select file</source>
        <comment>131</comment>
        <extracomment>button or field label of the message window</extracomment>
        <translation>Выбрать файл</translation>
    </message>
    <message>
        <source>Nick:</source>
        <comment>373</comment>
        <extracomment>button or field label of the message window</extracomment>
        <translation>Ник:</translation>
    </message>
    <message>
        <source>ICQ#</source>
        <comment>374</comment>
        <extracomment>button or field label of the message window</extracomment>
        <translation>ICQ#</translation>
    </message>
    <message>
        <source>E-Mail:</source>
        <comment>375</comment>
        <extracomment>button or field label of the message window</extracomment>
        <translation>E-mail:</translation>
    </message>
    <message>
        <source>Date:</source>
        <comment>376</comment>
        <extracomment>button or field label of the message window</extracomment>
        <translation>Дата:</translation>
    </message>
    <message>
        <source>Time:</source>
        <comment>377</comment>
        <extracomment>button or field label of the message window</extracomment>
        <translation>Время:</translation>
    </message>
    <message>
        <source>Name:</source>
        <comment>378</comment>
        <extracomment>button or field label of the message window</extracomment>
        <translation>Имя:</translation>
    </message>
    <message>
        <source>Telvo</source>
        <comment>900</comment>
        <extracomment>About box</extracomment>
        <translation>Telvo</translation>
    </message>
    <message>
        <source>An instant messenger for the ICQ network</source>
        <comment>901</comment>
        <extracomment>About box</extracomment>
        <translation>Программа мгновенных сообщений для сети ICQ</translation>
    </message>
    <message>
        <source>Online</source>
        <comment>1005</comment>
        <extracomment>status name in the status menu and the contact list</extracomment>
        <translation>В сети</translation>
    </message>
    <message>
        <source>Away</source>
        <comment>1006</comment>
        <extracomment>status name in the status menu and the contact list</extracomment>
        <translation>Отошёл</translation>
    </message>
    <message>
        <source>Offline</source>
        <comment>1007</comment>
        <extracomment>status name in the status menu and the contact list</extracomment>
        <translation>Не в сети</translation>
    </message>
    <message>
        <source>Busy</source>
        <comment>1012</comment>
        <extracomment>status name in the status menu and the contact list</extracomment>
        <translation>Занят</translation>
    </message>
    <message>
        <source>Free for Chat</source>
        <comment>1013</comment>
        <extracomment>status name in the status menu and the contact list</extracomment>
        <translation>Готов поболтать</translation>
    </message>
    <message>
        <source>Invisible</source>
        <comment>1014</comment>
        <extracomment>status name in the status menu and the contact list</extracomment>
        <translation>Невидимый</translation>
    </message>
    <message>
        <source>N/A</source>
        <comment>1040</comment>
        <extracomment>status name in the status menu and the contact list</extracomment>
        <translation>Недоступен</translation>
    </message>
    <message>
        <source>DND</source>
        <comment>1042</comment>
        <extracomment>status name in the status menu and the contact list</extracomment>
        <translation>Не беспокоить</translation>
    </message>
    <message>
        <source>User disconnected</source>
        <comment>1200</comment>
        <extracomment>notice line in the chat window</extracomment>
        <translation>Собеседник отключился</translation>
    </message>
    <message>
        <source>%s enters the chat</source>
        <comment>1201</comment>
        <extracomment>notice line in the chat window</extracomment>
        <translation>%s входит в чат</translation>
    </message>
    <message>
        <source>Warning: Bad handshake received from %s</source>
        <comment>1202</comment>
        <extracomment>notice line in the chat window</extracomment>
        <translation>Внимание: неверное приветствие от %s</translation>
    </message>
    <message>
        <source>Warning: Error receiving handshake from %s</source>
        <comment>1203</comment>
        <extracomment>notice line in the chat window</extracomment>
        <translation>Внимание: ошибка при получении приветствия от %s</translation>
    </message>
    <message>
        <source>Select background</source>
        <comment>1204</comment>
        <extracomment>title of the chat colour selection</extracomment>
        <translation>Выбрать цвет фона</translation>
    </message>
    <message>
        <source>Select foreground</source>
        <comment>1205</comment>
        <extracomment>title of the chat colour selection</extracomment>
        <translation>Выбрать цвет текста</translation>
    </message>
    <message>
        <source>Connecting</source>
        <comment>3003</comment>
        <extracomment>status button while connecting</extracomment>
        <translation>Подключение</translation>
    </message>
    <message>
        <source>Reply to %s</source>
        <comment>6000</comment>
        <extracomment>message window title; %s is the contact&apos;s nick</extracomment>
        <translation>Ответ для %s</translation>
    </message>
    <message>
        <source>Chat Request to %s</source>
        <comment>6001</comment>
        <extracomment>message window title; %s is the contact&apos;s nick</extracomment>
        <translation>Приглашение в чат для %s</translation>
    </message>
    <message>
        <source>Message to %s</source>
        <comment>6002</comment>
        <extracomment>message window title; %s is the contact&apos;s nick</extracomment>
        <translation>Сообщение для %s</translation>
    </message>
    <message>
        <source>Message from %s</source>
        <comment>6003</comment>
        <extracomment>message window title; %s is the contact&apos;s nick</extracomment>
        <translation>Сообщение от %s</translation>
    </message>
    <message>
        <source>URL from %s</source>
        <comment>6004</comment>
        <extracomment>message window title; %s is the contact&apos;s nick</extracomment>
        <translation>URL от %s</translation>
    </message>
    <message>
        <source>Send URL to %s</source>
        <comment>6005</comment>
        <extracomment>message window title; %s is the contact&apos;s nick</extracomment>
        <translation>Отправка URL для %s</translation>
    </message>
    <message>
        <source>Chat Request from %s</source>
        <comment>6006</comment>
        <extracomment>message window title; %s is the contact&apos;s nick</extracomment>
        <translation>Приглашение в чат от %s</translation>
    </message>
    <message>
        <source>Authorization Request from %s</source>
        <comment>6007</comment>
        <extracomment>message window title; %s is the contact&apos;s nick</extracomment>
        <translation>Запрос авторизации от %s</translation>
    </message>
    <message>
        <source>Authorization refused by %s</source>
        <comment>6008</comment>
        <extracomment>message window title; %s is the contact&apos;s nick</extracomment>
        <translation>%s отказал в авторизации</translation>
    </message>
    <message>
        <source>You were added by %s</source>
        <comment>6009</comment>
        <extracomment>message window title; %s is the contact&apos;s nick</extracomment>
        <translation>%s добавил вас в список</translation>
    </message>
    <message>
        <source>You were authorized by %s</source>
        <comment>6010</comment>
        <extracomment>message window title; %s is the contact&apos;s nick</extracomment>
        <translation>%s авторизовал вас</translation>
    </message>
    <message>
        <source>WWPager Message</source>
        <comment>6011</comment>
        <extracomment>message window title; %s is the contact&apos;s nick</extracomment>
        <translation>Сообщение WWPager</translation>
    </message>
    <message>
        <source>E-Mail Express</source>
        <comment>6012</comment>
        <extracomment>message window title; %s is the contact&apos;s nick</extracomment>
        <translation>E-Mail Express</translation>
    </message>
    <message>
        <source>File from %s</source>
        <comment>6013</comment>
        <extracomment>message window title; %s is the contact&apos;s nick</extracomment>
        <translation>Файл от %s</translation>
    </message>
    <message>
        <source>File to %s</source>
        <comment>6014</comment>
        <extracomment>message window title; %s is the contact&apos;s nick</extracomment>
        <translation>Файл для %s</translation>
    </message>
    <message>
        <source>Auto-accepted file from %s</source>
        <comment>6015</comment>
        <extracomment>message window title; %s is the contact&apos;s nick</extracomment>
        <translation>Автоматически принятый файл от %s</translation>
    </message>
    <message>
        <source>You were added!</source>
        <comment>6032</comment>
        <extracomment>label in the message window</extracomment>
        <translation>Вас добавили в список!</translation>
    </message>
    <message>
        <source>To</source>
        <comment>6033</comment>
        <extracomment>label in the message window</extracomment>
        <translation>Кому</translation>
    </message>
    <message>
        <source>From</source>
        <comment>6034</comment>
        <extracomment>label in the message window</extracomment>
        <translation>От</translation>
    </message>
    <message>
        <source>Action</source>
        <comment>6035</comment>
        <extracomment>label in the message window</extracomment>
        <translation>Действие</translation>
    </message>
    <message>
        <source>Response Action</source>
        <comment>6036</comment>
        <extracomment>label in the message window</extracomment>
        <translation>Ответ</translation>
    </message>
    <message>
        <source>Authorization ok!</source>
        <comment>6037</comment>
        <extracomment>label in the message window</extracomment>
        <translation>Авторизация получена!</translation>
    </message>
    <message>
        <source>Unknown message from %s (%04x)</source>
        <comment>6038</comment>
        <extracomment>label in the message window</extracomment>
        <translation>Неизвестное сообщение от %s (%04x)</translation>
    </message>
    <message>
        <source>IP:</source>
        <comment>6039</comment>
        <extracomment>label in the message window</extracomment>
        <translation>IP:</translation>
    </message>
    <message>
        <source>Subject:</source>
        <comment>6049</comment>
        <extracomment>label in the message window</extracomment>
        <translation>Тема:</translation>
    </message>
    <message>
        <source>Real name:</source>
        <comment>6050</comment>
        <extracomment>label in the message window</extracomment>
        <translation>Настоящее имя:</translation>
    </message>
    <message>
        <source>N/A</source>
        <comment>6051</comment>
        <extracomment>label in the message window</extracomment>
        <translation>Недоступен</translation>
    </message>
    <message>
        <source>bytes</source>
        <comment>6052</comment>
        <extracomment>label in the message window</extracomment>
        <translation>байт</translation>
    </message>
    <message>
        <source>Select file to send</source>
        <comment>6053</comment>
        <extracomment>title of the file selection dialog of the message window</extracomment>
        <translation>Выбор файла для отправки</translation>
    </message>
    <message>
        <source> (Urgent)</source>
        <comment>6054</comment>
        <extracomment>added to a message window title for an urgent message</extracomment>
        <translation> (срочно)</translation>
    </message>
    <message>
        <source>File %d/%d</source>
        <comment>6055</comment>
        <extracomment>group title in the existing-file dialog: file number of count</extracomment>
        <translation>Файл %d/%d</translation>
    </message>
    <message>
        <source>Request refused by %s</source>
        <comment>6101</comment>
        <extracomment>title of the away text window; %s is the contact&apos;s nick</extracomment>
        <translation>%s отклонил запрос</translation>
    </message>
    <message>
        <source>%s is away</source>
        <comment>6104</comment>
        <extracomment>title of the away text window; %s is the contact&apos;s nick</extracomment>
        <translation>%s отошёл</translation>
    </message>
    <message>
        <source>%s is busy</source>
        <comment>6109</comment>
        <extracomment>title of the away text window; %s is the contact&apos;s nick</extracomment>
        <translation>%s занят</translation>
    </message>
    <message>
        <source>%s is in DND mode</source>
        <comment>6110</comment>
        <extracomment>title of the away text window; %s is the contact&apos;s nick</extracomment>
        <translation>%s просит не беспокоить</translation>
    </message>
    <message>
        <source>%s is not available</source>
        <comment>6114</comment>
        <extracomment>title of the away text window; %s is the contact&apos;s nick</extracomment>
        <translation>%s недоступен</translation>
    </message>
    <message>
        <source>Delete user %d</source>
        <comment>6115</comment>
        <extracomment>title of the question before removing a contact</extracomment>
        <translation>Удаление контакта %d</translation>
    </message>
    <message>
        <source>Remove user %s from contact list?</source>
        <comment>6116</comment>
        <extracomment>question before removing a contact</extracomment>
        <translation>Удалить контакт %s из списка контактов?</translation>
    </message>
    <message>
        <source>New release detected.Please, verify your configuration</source>
        <comment>6117</comment>
        <extracomment>message box: caption, full stop, text</extracomment>
        <translation>Обнаружена новая версия.Пожалуйста, проверьте настройки</translation>
    </message>
    <message>
        <source>0.No codepage translation</source>
        <comment>6200</comment>
        <extracomment>code page on the Locale page; keep the number before the full stop</extracomment>
        <translation>0.Без перекодировки</translation>
    </message>
    <message>
        <source>437.US-Ascii</source>
        <comment>6201</comment>
        <extracomment>code page on the Locale page; keep the number before the full stop</extracomment>
        <translation>437.US-ASCII</translation>
    </message>
    <message>
        <source>1004.ISO 8859-1 (Latin1)</source>
        <comment>6202</comment>
        <extracomment>code page on the Locale page; keep the number before the full stop</extracomment>
        <translation>1004.ISO 8859-1 (Latin-1)</translation>
    </message>
    <message>
        <source>1250.ISO 8859-2 (Latin2/PN)</source>
        <comment>6203</comment>
        <extracomment>code page on the Locale page; keep the number before the full stop</extracomment>
        <translation>1250.ISO 8859-2 (Latin-2/PN)</translation>
    </message>
    <message>
        <source>915.ISO 8859-5 (Cyrillic)</source>
        <comment>6204</comment>
        <extracomment>code page on the Locale page; keep the number before the full stop</extracomment>
        <translation>915.ISO 8859-5 (кириллица)</translation>
    </message>
    <message>
        <source>866.Russia (866)</source>
        <comment>6205</comment>
        <extracomment>code page on the Locale page; keep the number before the full stop</extracomment>
        <translation>866.Русская (866)</translation>
    </message>
    <message>
        <source>855.Cyrillic (855)</source>
        <comment>6206</comment>
        <extracomment>code page on the Locale page; keep the number before the full stop</extracomment>
        <translation>855.Кириллица (855)</translation>
    </message>
    <message>
        <source>1251.Cyrillic Windows (1251)</source>
        <comment>6207</comment>
        <extracomment>code page on the Locale page; keep the number before the full stop</extracomment>
        <translation>1251.Кириллица Windows (1251)</translation>
    </message>
    <message>
        <source>878.Russia - Internet (KOI8)</source>
        <comment>6208</comment>
        <extracomment>code page on the Locale page; keep the number before the full stop</extracomment>
        <translation>878.Русская – Интернет (KOI8)</translation>
    </message>
    <message>
        <source>1283.Apple Cyrillic</source>
        <comment>6209</comment>
        <extracomment>code page on the Locale page; keep the number before the full stop</extracomment>
        <translation>1283.Кириллица Apple</translation>
    </message>
    <message>
        <source>1025.Cyrillic - EBCDIC</source>
        <comment>6210</comment>
        <extracomment>code page on the Locale page; keep the number before the full stop</extracomment>
        <translation>1025.Кириллица – EBCDIC</translation>
    </message>
    <message>
        <source>Initializing</source>
        <comment>6270</comment>
        <extracomment>status of a file transfer window</extracomment>
        <translation>Инициализация</translation>
    </message>
    <message>
        <source>Connecting</source>
        <comment>6271</comment>
        <extracomment>status of a file transfer window</extracomment>
        <translation>Подключение</translation>
    </message>
    <message>
        <source>Handshake</source>
        <comment>6272</comment>
        <extracomment>status of a file transfer window</extracomment>
        <translation>Установка связи</translation>
    </message>
    <message>
        <source>Sending</source>
        <comment>6273</comment>
        <extracomment>status of a file transfer window</extracomment>
        <translation>Отправка</translation>
    </message>
    <message>
        <source>Receiving</source>
        <comment>6274</comment>
        <extracomment>status of a file transfer window</extracomment>
        <translation>Приём</translation>
    </message>
    <message>
        <source>Timeout</source>
        <comment>6277</comment>
        <extracomment>status of a file transfer window</extracomment>
        <translation>Время истекло</translation>
    </message>
    <message>
        <source>Received</source>
        <comment>6278</comment>
        <extracomment>status of a file transfer window</extracomment>
        <translation>Получено</translation>
    </message>
    <message>
        <source>Sent</source>
        <comment>6279</comment>
        <extracomment>status of a file transfer window</extracomment>
        <translation>Отправлено</translation>
    </message>
    <message>
        <source>Failed</source>
        <comment>6280</comment>
        <extracomment>status of a file transfer window</extracomment>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>Skipped</source>
        <comment>6281</comment>
        <extracomment>status of a file transfer window</extracomment>
        <translation>Пропущено</translation>
    </message>
    <message>
        <source>Waiting</source>
        <comment>6282</comment>
        <extracomment>status of a file transfer window</extracomment>
        <translation>Ожидание</translation>
    </message>
    <message>
        <source>Terminated</source>
        <comment>6283</comment>
        <extracomment>status of a file transfer window</extracomment>
        <translation>Прервано</translation>
    </message>
    <message>
        <source>0 Files</source>
        <comment>6284</comment>
        <extracomment>status of a file transfer window</extracomment>
        <translation>0 файлов</translation>
    </message>
    <message>
        <source>Waiting</source>
        <comment>6285</comment>
        <extracomment>status of a file transfer window</extracomment>
        <translation>Ожидание</translation>
    </message>
    <message>
        <source>S0010.System startup</source>
        <comment>6300</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>S0010.Запуск программы</translation>
    </message>
    <message>
        <source>S0001.System online</source>
        <comment>6301</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>S0001.Подключение к сети</translation>
    </message>
    <message>
        <source>S0002.System offline</source>
        <comment>6302</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>S0002.Отключение от сети</translation>
    </message>
    <message>
        <source>U0001.User online</source>
        <comment>6303</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>U0001.Контакт в сети</translation>
    </message>
    <message>
        <source>U0002.User offline</source>
        <comment>6304</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>U0002.Контакт вышел из сети</translation>
    </message>
    <message>
        <source>s0001.System message</source>
        <comment>6305</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>s0001.Системное сообщение</translation>
    </message>
    <message>
        <source>s0004.System URL</source>
        <comment>6306</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>s0004.Системный URL</translation>
    </message>
    <message>
        <source>s0013.Web pager</source>
        <comment>6307</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>s0013.Веб-пейджер</translation>
    </message>
    <message>
        <source>u0001.User message</source>
        <comment>6308</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>u0001.Сообщение от контакта</translation>
    </message>
    <message>
        <source>u0004.User URL</source>
        <comment>6309</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>u0004.URL от контакта</translation>
    </message>
    <message>
        <source>u9999.User urgent message</source>
        <comment>6310</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>u9999.Срочное сообщение от контакта</translation>
    </message>
    <message>
        <source>s0006.Authorization request</source>
        <comment>6311</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>s0006.Запрос авторизации</translation>
    </message>
    <message>
        <source>S0003.System Status change</source>
        <comment>6312</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>S0003.Смена своего статуса</translation>
    </message>
    <message>
        <source>U0003.User Status change</source>
        <comment>6313</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>U0003.Смена статуса контакта</translation>
    </message>
    <message>
        <source>U0007.User connected</source>
        <comment>6314</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>U0007.Контакт подключился напрямую</translation>
    </message>
    <message>
        <source>U0008.User disconnected</source>
        <comment>6315</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>U0008.Прямое соединение разорвано</translation>
    </message>
    <message>
        <source>S0017.Search complete</source>
        <comment>6316</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>S0017.Поиск завершён</translation>
    </message>
    <message>
        <source>S0004.Connecting</source>
        <comment>6317</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>S0004.Подключение</translation>
    </message>
    <message>
        <source>S0009.Logon complete</source>
        <comment>6318</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>S0009.Вход выполнен</translation>
    </message>
    <message>
        <source>S0019.Logon rejected</source>
        <comment>6319</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>S0019.Вход отклонён</translation>
    </message>
    <message>
        <source>S0020.Server contacted</source>
        <comment>6320</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>S0020.Сервер ответил</translation>
    </message>
    <message>
        <source>S0013.Server said &apos;Try again&apos;</source>
        <comment>6321</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>S0013.Сервер: «Попробуйте позже»</translation>
    </message>
    <message>
        <source>S0012.Server said &apos;Go away!&apos;</source>
        <comment>6322</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>S0012.Сервер: «Уходите!»</translation>
    </message>
    <message>
        <source>S0021.Network error</source>
        <comment>6323</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>S0021.Ошибка сети</translation>
    </message>
    <message>
        <source>S0022.User&apos;s connection rejected</source>
        <comment>6324</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>S0022.Соединение от контакта отклонено</translation>
    </message>
    <message>
        <source>u0002.Chat Request</source>
        <comment>6325</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>u0002.Приглашение в чат</translation>
    </message>
    <message>
        <source>c0001.Chat session starts</source>
        <comment>6326</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>c0001.Начало чата</translation>
    </message>
    <message>
        <source>c0002.Chat session ends</source>
        <comment>6327</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>c0002.Конец чата</translation>
    </message>
    <message>
        <source>c0005.Chat line received</source>
        <comment>6328</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>c0005.Получена строка чата</translation>
    </message>
    <message>
        <source>c0006.Chat line sent</source>
        <comment>6329</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>c0006.Отправлена строка чата</translation>
    </message>
    <message>
        <source>c0023.Chat beep</source>
        <comment>6330</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>c0023.Звуковой сигнал в чате</translation>
    </message>
    <message>
        <source>c0024.Chat window parameter changed</source>
        <comment>6331</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>c0024.Изменены параметры окна чата</translation>
    </message>
    <message>
        <source>F0001.File transfer session starting</source>
        <comment>6332</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>F0001.Начало передачи файлов</translation>
    </message>
    <message>
        <source>F0002.File transfer connecting</source>
        <comment>6333</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>F0002.Подключение для передачи файлов</translation>
    </message>
    <message>
        <source>F0003.File transfer initial handshake</source>
        <comment>6334</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>F0003.Передача файлов: установка связи</translation>
    </message>
    <message>
        <source>F0004.Sending file</source>
        <comment>6335</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>F0004.Отправка файла</translation>
    </message>
    <message>
        <source>F0005.Receiving file</source>
        <comment>6336</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>F0005.Приём файла</translation>
    </message>
    <message>
        <source>F0006.File transfer session finished</source>
        <comment>6337</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>F0006.Передача файлов завершена</translation>
    </message>
    <message>
        <source>F0009.File received</source>
        <comment>6338</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>F0009.Файл получен</translation>
    </message>
    <message>
        <source>F0010.File sent</source>
        <comment>6339</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>F0010.Файл отправлен</translation>
    </message>
    <message>
        <source>F0011.File transfer failed</source>
        <comment>6340</comment>
        <extracomment>event on the Sounds and Helpers pages; keep the code before the full stop</extracomment>
        <translation>F0011.Ошибка передачи файлов</translation>
    </message>
    <message>
        <source>Memory allocation error</source>
        <comment>7501</comment>
        <extracomment>alert box text</extracomment>
        <translation>Ошибка выделения памяти</translation>
    </message>
    <message>
        <source>Rejected by server
you&apos;ve forgotten your password?</source>
        <comment>7502</comment>
        <extracomment>alert box text</extracomment>
        <translation>Сервер отказал во входе
Возможно, вы забыли пароль?</translation>
    </message>
    <message>
        <source>Timeout in thread initialization</source>
        <comment>7504</comment>
        <extracomment>alert box text</extracomment>
        <translation>Истекло время запуска потока</translation>
    </message>
    <message>
        <source>Error in thread finalization</source>
        <comment>7506</comment>
        <extracomment>alert box text</extracomment>
        <translation>Ошибка при завершении потока</translation>
    </message>
    <message>
        <source>Network.Server/Connection Configuration</source>
        <comment>8000</comment>
        <extracomment>options notebook: tab text, full stop, page title</extracomment>
        <translation>Сеть.Сервер и соединение</translation>
    </message>
    <message>
        <source>Locale.Code-page translation</source>
        <comment>8004</comment>
        <extracomment>options notebook: tab text, full stop, page title</extracomment>
        <translation>Язык.Язык и перекодировка</translation>
    </message>
    <message>
        <source>Error &apos;%s&apos; sending packet</source>
        <comment>16385</comment>
        <extracomment>alert box text; %s is the system&apos;s error text</extracomment>
        <translation>Ошибка «%s» при отправке пакета</translation>
    </message>
    <message>
        <source>Connecting…</source>
        <comment>3010</comment>
        <extracomment>connection line while connecting</extracomment>
        <translation>Подключение…</translation>
    </message>
    <message>
        <source>Connecting to %s…</source>
        <comment>3011</comment>
        <extracomment>connection line; %s is the server and port</extracomment>
        <translation>Подключение к %s…</translation>
    </message>
    <message>
        <source>Password rejected</source>
        <comment>3012</comment>
        <extracomment>connection line</extracomment>
        <translation>Пароль отклонён</translation>
    </message>
    <message>
        <source>Server busy (this UIN may be logged on elsewhere)</source>
        <comment>3013</comment>
        <extracomment>connection line</extracomment>
        <translation>Сервер занят (возможно, с этим UIN уже вошли в другом месте)</translation>
    </message>
    <message>
        <source>Network error: %s</source>
        <comment>3014</comment>
        <extracomment>connection line; %s is the system&apos;s error text</extracomment>
        <translation>Ошибка сети: %s</translation>
    </message>
    <message>
        <source>Disconnected by the server</source>
        <comment>3015</comment>
        <extracomment>connection line</extracomment>
        <translation>Сервер разорвал соединение</translation>
    </message>
    <message>
        <source>Server not answering</source>
        <comment>3016</comment>
        <extracomment>connection line</extracomment>
        <translation>Сервер не отвечает</translation>
    </message>
    <message>
        <source>%s: retrying in %d s</source>
        <comment>3017</comment>
        <extracomment>connection line; %s is the reason, %d the seconds</extracomment>
        <translation>%s: повтор через %d с</translation>
    </message>
    <message>
        <source>Internal failure in encrypt() - Bad packet size</source>
        <comment>7507</comment>
        <extracomment>alert box text</extracomment>
        <translation>Внутренняя ошибка в encrypt(): неверный размер пакета</translation>
    </message>
    <message>
        <source>1252.Western (1252)</source>
        <comment>6211</comment>
        <extracomment>code page on the Locale page; keep the number before the full stop</extracomment>
        <translation>1252.Западноевропейская (1252)</translation>
    </message>
    <message>
        <source>1253.Greek (1253)</source>
        <comment>6212</comment>
        <extracomment>code page on the Locale page; keep the number before the full stop</extracomment>
        <translation>1253.Греческая (1253)</translation>
    </message>
    <message>
        <source>1254.Turkish (1254)</source>
        <comment>6213</comment>
        <extracomment>code page on the Locale page; keep the number before the full stop</extracomment>
        <translation>1254.Турецкая (1254)</translation>
    </message>
    <message>
        <source>1255.Hebrew (1255)</source>
        <comment>6214</comment>
        <extracomment>code page on the Locale page; keep the number before the full stop</extracomment>
        <translation>1255.Иврит (1255)</translation>
    </message>
    <message>
        <source>1256.Arabic (1256)</source>
        <comment>6215</comment>
        <extracomment>code page on the Locale page; keep the number before the full stop</extracomment>
        <translation>1256.Арабская (1256)</translation>
    </message>
    <message>
        <source>1257.Baltic (1257)</source>
        <comment>6216</comment>
        <extracomment>code page on the Locale page; keep the number before the full stop</extracomment>
        <translation>1257.Балтийская (1257)</translation>
    </message>
    <message>
        <source>943.Japanese (Shift-JIS)</source>
        <comment>6217</comment>
        <extracomment>code page on the Locale page; keep the number before the full stop</extracomment>
        <translation>943.Японская (Shift-JIS)</translation>
    </message>
    <message>
        <source>1386.Chinese Simplified (GBK)</source>
        <comment>6218</comment>
        <extracomment>code page on the Locale page; keep the number before the full stop</extracomment>
        <translation>1386.Китайская упрощённая (GBK)</translation>
    </message>
    <message>
        <source>950.Chinese Traditional (Big5)</source>
        <comment>6219</comment>
        <extracomment>code page on the Locale page; keep the number before the full stop</extracomment>
        <translation>950.Китайская традиционная (Big5)</translation>
    </message>
    <message>
        <source>949.Korean (EUC-KR)</source>
        <comment>6220</comment>
        <extracomment>code page on the Locale page; keep the number before the full stop</extracomment>
        <translation>949.Корейская (EUC-KR)</translation>
    </message>
    <message>
        <source>1208.Unicode (UTF-8)</source>
        <comment>6221</comment>
        <extracomment>code page on the Locale page; keep the number before the full stop</extracomment>
        <translation>1208.Юникод (UTF-8)</translation>
    </message>
    <message>
        <source>Code page:</source>
        <comment>6225</comment>
        <extracomment>label before the code-page choice of the message window</extracomment>
        <translation>Кодировка:</translation>
    </message>
    <message>
        <source>Account default (%s)</source>
        <comment>6226</comment>
        <extracomment>code-page choice: the account&apos;s own code page; %s is its name</extracomment>
        <translation>По умолчанию (%s)</translation>
    </message>
    <message>
        <source>cannot be sent in %s: %s</source>
        <comment>6227</comment>
        <extracomment>why a text cannot be sent; the first %s is the code page, the second the characters</extracomment>
        <translation>нельзя отправить в кодировке %s: %s</translation>
    </message>
    <message>
        <source>These characters cannot be sent in %s: %s</source>
        <comment>6228</comment>
        <extracomment>warning in the message window; the first %s is the code page, the second the characters</extracomment>
        <translation>Эти символы нельзя отправить в кодировке %s: %s</translation>
    </message>
    <message>
        <source>Send in:</source>
        <comment>6229</comment>
        <extracomment>label before the code-page choice for sending</extracomment>
        <translation>Отправить в кодировке:</translation>
    </message>
    <message>
        <source>Code page of contact...</source>
        <comment>6230</comment>
        <extracomment>menu entry that opens the contact&apos;s code-page choice</extracomment>
        <translation>Кодировка контакта…</translation>
    </message>
    <message>
        <source>Chosen in the profile</source>
        <comment>6231</comment>
        <extracomment>where the default code page comes from on the Locale page</extracomment>
        <translation>Выбрана в профиле</translation>
    </message>
    <message>
        <source>From your language (%s)</source>
        <comment>6232</comment>
        <extracomment>where the default code page comes from; %s is the language</extracomment>
        <translation>По вашему языку (%s)</translation>
    </message>
    <message>
        <source>From your country (%s)</source>
        <comment>6233</comment>
        <extracomment>where the default code page comes from; %s is the country</extracomment>
        <translation>По вашей стране (%s)</translation>
    </message>
    <message>
        <source>Western: no rule for your language (%s)</source>
        <comment>6234</comment>
        <extracomment>where the default code page comes from; %s is the language</extracomment>
        <translation>Западноевропейская: для вашего языка (%s) правила нет</translation>
    </message>
    <message>
        <source>Some characters cannot be sent in this code page</source>
        <comment>6235</comment>
        <extracomment>warning under the code-page choice</extracomment>
        <translation>Некоторые символы нельзя отправить в этой кодировке</translation>
    </message>
    <message>
        <source>Read as</source>
        <comment>6236</comment>
        <extracomment>label before the code page a received text is read as</extracomment>
        <translation>Читать как</translation>
    </message>
    <message>
        <source>Suspended</source>
        <comment>3018</comment>
        <extracomment>connection line after the machine went to sleep</extracomment>
        <translation>Спящий режим</translation>
    </message>
</context>
<context>
    <name>CurrentUserWindow</name>
    <message>
        <source>ICQ#:</source>
        <translation>ICQ#:</translation>
    </message>
    <message>
        <source>Nick:</source>
        <translation>Ник:</translation>
    </message>
    <message>
        <source>E-Mail:</source>
        <translation>E-mail:</translation>
    </message>
    <message>
        <source>First name:</source>
        <translation>Имя:</translation>
    </message>
    <message>
        <source>Last name:</source>
        <translation>Фамилия:</translation>
    </message>
    <message>
        <source>Birthday:</source>
        <translation>День рождения:</translation>
    </message>
    <message>
        <source>Save password</source>
        <translation>Сохранить пароль</translation>
    </message>
    <message>
        <source>Authorize</source>
        <translation>Авторизовать</translation>
    </message>
    <message>
        <source>Enable Web-Aware</source>
        <translation>Показывать статус в вебе</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Обновить</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Параметры</translation>
    </message>
    <message>
        <source>Birthday month</source>
        <translation>Месяц рождения</translation>
    </message>
    <message>
        <source>Birthday day</source>
        <translation>День рождения (число)</translation>
    </message>
</context>
<context>
    <name>DebugModesWindow</name>
    <message>
        <source>Debug Modes</source>
        <translation>Режимы отладки</translation>
    </message>
    <message>
        <source>Set as current</source>
        <translation>Применить</translation>
    </message>
</context>
<context>
    <name>DesktopNotifier</name>
    <message>
        <source>Open</source>
        <translation>Открыть</translation>
    </message>
    <message>
        <source>Reply</source>
        <translation>Ответить</translation>
    </message>
    <message>
        <source>File received from %1</source>
        <translation>Получен файл от %1</translation>
    </message>
    <message>
        <source>Show in folder</source>
        <translation>Показать в папке</translation>
    </message>
</context>
<context>
    <name>DesktopObjects</name>
    <message>
        <source>Ask for UIN/password</source>
        <translation>Запросить UIN и пароль</translation>
    </message>
    <message>
        <source>Telvo Main program</source>
        <translation>Telvo — основная программа</translation>
    </message>
</context>
<context>
    <name>DialogStrings</name>
    <message>
        <source>Ask Authorization to %s (ICQ# %d)</source>
        <comment>200</comment>
        <extracomment>title of the query window; %s is the nick, %d the ICQ number</extracomment>
        <translation>Запрос авторизации у %s (ICQ# %d)</translation>
    </message>
    <message>
        <source>Re-Ask Authorization to %s (ICQ# %d)</source>
        <comment>201</comment>
        <extracomment>title of the query window; %s is the nick, %d the ICQ number</extracomment>
        <translation>Повторный запрос авторизации у %s (ICQ# %d)</translation>
    </message>
    <message>
        <source>Refuse Authorization to %s (ICQ# %d)</source>
        <comment>202</comment>
        <extracomment>title of the query window; %s is the nick, %d the ICQ number</extracomment>
        <translation>Отказ в авторизации для %s (ICQ# %d)</translation>
    </message>
    <message>
        <source>Reject Chat from %s (ICQ# %d)</source>
        <comment>203</comment>
        <extracomment>title of the query window; %s is the nick, %d the ICQ number</extracomment>
        <translation>Отклонить чат от %s (ICQ# %d)</translation>
    </message>
    <message>
        <source>Reject File from %s (ICQ# %d)</source>
        <comment>204</comment>
        <extracomment>title of the query window; %s is the nick, %d the ICQ number</extracomment>
        <translation>Отклонить файл от %s (ICQ# %d)</translation>
    </message>
    <message>
        <source>Messages.The dialog library needs a newer core for this.</source>
        <comment>300</comment>
        <extracomment>message box: caption, full stop, text</extracomment>
        <translation>Сообщения.Для этого библиотеке диалогов нужно более новое ядро программы</translation>
    </message>
    <message>
        <source>Not available yet.This window is not available yet.</source>
        <comment>301</comment>
        <extracomment>message box: caption, full stop, text</extracomment>
        <translation>Пока недоступно.Это окно пока недоступно</translation>
    </message>
    <message>
        <source>%s&apos;s (ICQ# %d) Configuration</source>
        <comment>503</comment>
        <extracomment>title of the user options notebook</extracomment>
        <translation>Настройки для %s (ICQ# %d)</translation>
    </message>
    <message>
        <source>Sounds.Event sounds</source>
        <comment>623</comment>
        <extracomment>notebook: tab text, full stop, page title</extracomment>
        <translation>Звуки.Звуки событий</translation>
    </message>
    <message>
        <source>Helpers.Event applications/scripts</source>
        <comment>625</comment>
        <extracomment>notebook: tab text, full stop, page title</extracomment>
        <translation>Помощники.Программы и сценарии для событий</translation>
    </message>
    <message>
        <source>Auto-Open/Icons.Auto-Open/Icon-Change Configuration</source>
        <comment>626</comment>
        <extracomment>notebook: tab text, full stop, page title</extracomment>
        <translation>Открытие/значки.Автооткрытие и смена значков</translation>
    </message>
    <message>
        <source>January</source>
        <comment>4100</comment>
        <extracomment>month name in the birthday field</extracomment>
        <translation>Январь</translation>
    </message>
    <message>
        <source>February</source>
        <comment>4101</comment>
        <extracomment>month name in the birthday field</extracomment>
        <translation>Февраль</translation>
    </message>
    <message>
        <source>March</source>
        <comment>4102</comment>
        <extracomment>month name in the birthday field</extracomment>
        <translation>Март</translation>
    </message>
    <message>
        <source>April</source>
        <comment>4103</comment>
        <extracomment>month name in the birthday field</extracomment>
        <translation>Апрель</translation>
    </message>
    <message>
        <source>May</source>
        <comment>4104</comment>
        <extracomment>month name in the birthday field</extracomment>
        <translation>Май</translation>
    </message>
    <message>
        <source>June</source>
        <comment>4105</comment>
        <extracomment>month name in the birthday field</extracomment>
        <translation>Июнь</translation>
    </message>
    <message>
        <source>July</source>
        <comment>4106</comment>
        <extracomment>month name in the birthday field</extracomment>
        <translation>Июль</translation>
    </message>
    <message>
        <source>August</source>
        <comment>4107</comment>
        <extracomment>month name in the birthday field</extracomment>
        <translation>Август</translation>
    </message>
    <message>
        <source>September</source>
        <comment>4108</comment>
        <extracomment>month name in the birthday field</extracomment>
        <translation>Сентябрь</translation>
    </message>
    <message>
        <source>October</source>
        <comment>4109</comment>
        <extracomment>month name in the birthday field</extracomment>
        <translation>Октябрь</translation>
    </message>
    <message>
        <source>November</source>
        <comment>4110</comment>
        <extracomment>month name in the birthday field</extracomment>
        <translation>Ноябрь</translation>
    </message>
    <message>
        <source>December</source>
        <comment>4111</comment>
        <extracomment>month name in the birthday field</extracomment>
        <translation>Декабрь</translation>
    </message>
    <message>
        <source>Always</source>
        <comment>4120</comment>
        <extracomment>authorization column of the search results</extracomment>
        <translation>Не нужна</translation>
    </message>
    <message>
        <source>Authorize</source>
        <comment>4121</comment>
        <extracomment>authorization column of the search results</extracomment>
        <translation>Нужна</translation>
    </message>
    <message>
        <source>Close</source>
        <comment>4130</comment>
        <extracomment>button of the user information window</extracomment>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Refresh</source>
        <comment>4131</comment>
        <extracomment>button of the user information window</extracomment>
        <translation>Обновить</translation>
    </message>
    <message>
        <source>Save</source>
        <comment>4132</comment>
        <extracomment>button of the user information window</extracomment>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Delete</source>
        <comment>4133</comment>
        <extracomment>button of the user information window</extracomment>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>Message</source>
        <comment>4134</comment>
        <extracomment>button of the user information window</extracomment>
        <translation>Сообщение</translation>
    </message>
    <message>
        <source>URL</source>
        <comment>4135</comment>
        <extracomment>button of the user information window</extracomment>
        <translation>URL</translation>
    </message>
    <message>
        <source>Chat</source>
        <comment>4136</comment>
        <extracomment>button of the user information window</extracomment>
        <translation>Чат</translation>
    </message>
    <message>
        <source>File</source>
        <comment>4137</comment>
        <extracomment>button of the user information window</extracomment>
        <translation>Файл</translation>
    </message>
    <message>
        <source>Options.User options</source>
        <comment>4151</comment>
        <extracomment>notebook: tab text, full stop, page title</extracomment>
        <translation>Параметры.Параметры контакта</translation>
    </message>
    <message>
        <source>%s&apos;s (ICQ# %d) information</source>
        <comment>4152</comment>
        <extracomment>title of the user information notebook; %s is the nick, %d the ICQ number</extracomment>
        <translation>Сведения о %s (ICQ# %d)</translation>
    </message>
    <message>
        <source>Options.Default user options</source>
        <comment>4153</comment>
        <extracomment>notebook: tab text, full stop, page title</extracomment>
        <translation>Параметры.Параметры для новых контактов</translation>
    </message>
    <message>
        <source>Address.</source>
        <comment>4154</comment>
        <extracomment>notebook: tab text, full stop, page title</extracomment>
        <translation>Адрес.</translation>
    </message>
    <message>
        <source>About.</source>
        <comment>4155</comment>
        <extracomment>notebook: tab text, full stop, page title</extracomment>
        <translation>О себе.</translation>
    </message>
    <message>
        <source>Basic.Page 1/2</source>
        <comment>4156</comment>
        <extracomment>notebook: tab text, full stop, page title</extracomment>
        <translation>Основное.Страница 1/2</translation>
    </message>
    <message>
        <source>Occupation.</source>
        <comment>4157</comment>
        <extracomment>notebook: tab text, full stop, page title</extracomment>
        <translation>Работа.</translation>
    </message>
    <message>
        <source>Basic.Page 2/2</source>
        <comment>4158</comment>
        <extracomment>notebook: tab text, full stop, page title</extracomment>
        <translation>Основное.Страница 2/2</translation>
    </message>
    <message>
        <source>Homepage</source>
        <comment>4159</comment>
        <extracomment>user information notebook tab</extracomment>
        <translation>Домашняя страница</translation>
    </message>
    <message>
        <source>HTTP/Nat.HTTP/Nat services</source>
        <comment>8500</comment>
        <extracomment>notebook: tab text, full stop, page title</extracomment>
        <translation>HTTP/NAT.Службы HTTP и NAT</translation>
    </message>
</context>
<context>
    <name>EventPage</name>
    <message>
        <source>Events</source>
        <translation>События</translation>
    </message>
</context>
<context>
    <name>ExistingFileDialog</name>
    <message>
        <source>Name:</source>
        <translation>Имя:</translation>
    </message>
    <message>
        <source>From:</source>
        <translation>От:</translation>
    </message>
    <message>
        <source>ICQ#:</source>
        <translation>ICQ#:</translation>
    </message>
    <message>
        <source>Transferred:</source>
        <translation>Передано:</translation>
    </message>
    <message>
        <source>To transfer:</source>
        <translation>Осталось передать:</translation>
    </message>
    <message>
        <source>Always resume files</source>
        <translation>Всегда докачивать файлы</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Докачать</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Заменить</translation>
    </message>
    <message>
        <source>Resume all</source>
        <translation>Докачать все</translation>
    </message>
    <message>
        <source>Replace all</source>
        <translation>Заменить все</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Пропустить</translation>
    </message>
</context>
<context>
    <name>HelpersPage</name>
    <message>
        <source>Event name:</source>
        <translation>Событие:</translation>
    </message>
    <message>
        <source>Execute:</source>
        <translation>Выполнить:</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Обзор</translation>
    </message>
    <message>
        <source>Events</source>
        <translation>События</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Подробности</translation>
    </message>
</context>
<context>
    <name>History</name>
    <message>
        <source>Received</source>
        <translation>Получено</translation>
    </message>
    <message>
        <source>Sent thru server</source>
        <translation>Отправлено через сервер</translation>
    </message>
    <message>
        <source>Sent directly</source>
        <translation>Отправлено напрямую</translation>
    </message>
    <message>
        <source>Earlier messages are not shown.</source>
        <translation>Более ранние сообщения не показаны.</translation>
    </message>
    <message>
        <source>Damaged parts of this history file were skipped.</source>
        <translation>Повреждённые части файла истории пропущены.</translation>
    </message>
    <message>
        <source>Later messages are not shown.</source>
        <translation>Более поздние сообщения не показаны.</translation>
    </message>
</context>
<context>
    <name>HistoryWindow</name>
    <message>
        <source>Search</source>
        <translation>Поиск</translation>
    </message>
    <message>
        <source>Contact</source>
        <translation>Контакт</translation>
    </message>
    <message>
        <source>Direction</source>
        <translation>Направление</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Тип</translation>
    </message>
    <message>
        <source>From date</source>
        <translation>С даты</translation>
    </message>
    <message>
        <source>To date</source>
        <translation>До даты</translation>
    </message>
    <message>
        <source>Results</source>
        <translation>Результаты</translation>
    </message>
    <message>
        <source>Conversation</source>
        <translation>Переписка</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Копировать</translation>
    </message>
</context>
<context>
    <name>InfoPage</name>
    <message>
        <source>ICQ#:</source>
        <translation>ICQ#:</translation>
    </message>
    <message>
        <source>Nick:</source>
        <translation>Ник:</translation>
    </message>
    <message>
        <source>First name:</source>
        <translation>Имя:</translation>
    </message>
    <message>
        <source>Last name:</source>
        <translation>Фамилия:</translation>
    </message>
    <message>
        <source>Age:</source>
        <translation>Возраст:</translation>
    </message>
    <message>
        <source>Phone:</source>
        <translation>Телефон:</translation>
    </message>
    <message>
        <source>Cellular:</source>
        <translation>Мобильный:</translation>
    </message>
    <message>
        <source>Fax:</source>
        <translation>Факс:</translation>
    </message>
    <message>
        <source>Not informed</source>
        <translation>Не указан</translation>
    </message>
    <message>
        <source>Female</source>
        <translation>Женский</translation>
    </message>
    <message>
        <source>Male</source>
        <translation>Мужской</translation>
    </message>
    <message>
        <source>Sex:</source>
        <translation>Пол:</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Обзор</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Прослушать</translation>
    </message>
    <message>
        <source>Online sound:</source>
        <translation>Звук при входе в сеть:</translation>
    </message>
    <message>
        <source>%1&apos;s online sound</source>
        <translation>Звук при входе в сеть: %1</translation>
    </message>
    <message>
        <source>Local Address:</source>
        <translation>Локальный адрес:</translation>
    </message>
    <message>
        <source>Gateway Address:</source>
        <translation>Адрес шлюза:</translation>
    </message>
    <message>
        <source>Primary e-mail:</source>
        <translation>Основной e-mail:</translation>
    </message>
    <message>
        <source>Secondary e-mail:</source>
        <translation>Второй e-mail:</translation>
    </message>
    <message>
        <source>Old e-mail:</source>
        <translation>Старый e-mail:</translation>
    </message>
    <message>
        <source>Street:</source>
        <translation>Улица:</translation>
    </message>
    <message>
        <source>City:</source>
        <translation>Город:</translation>
    </message>
    <message>
        <source>State:</source>
        <translation>Область:</translation>
    </message>
    <message>
        <source>Country:</source>
        <translation>Страна:</translation>
    </message>
    <message>
        <source>Company:</source>
        <translation>Компания:</translation>
    </message>
    <message>
        <source>Department:</source>
        <translation>Отдел:</translation>
    </message>
    <message>
        <source>Position:</source>
        <translation>Должность:</translation>
    </message>
    <message>
        <source>Web page:</source>
        <translation>Веб-страница:</translation>
    </message>
    <message>
        <source>URL:</source>
        <translation>URL:</translation>
    </message>
    <message>
        <source>Description:</source>
        <translation>Описание:</translation>
    </message>
</context>
<context>
    <name>KeyboardHelp</name>
    <message>
        <source>Every window</source>
        <translation>Любое окно</translation>
    </message>
    <message>
        <source>Tab, Shift+Tab</source>
        <translation>Tab, Shift+Tab</translation>
    </message>
    <message>
        <source>Next or previous control</source>
        <translation>Следующий или предыдущий элемент</translation>
    </message>
    <message>
        <source>Space, Enter</source>
        <translation>Пробел, Enter</translation>
    </message>
    <message>
        <source>Press the focused button</source>
        <translation>Нажать выбранную кнопку</translation>
    </message>
    <message>
        <source>Esc, Ctrl+W</source>
        <translation>Esc, Ctrl+W</translation>
    </message>
    <message>
        <source>Close the window</source>
        <translation>Закрыть окно</translation>
    </message>
    <message>
        <source>Main window</source>
        <translation>Главное окно</translation>
    </message>
    <message>
        <source>F10, Alt</source>
        <translation>F10, Alt</translation>
    </message>
    <message>
        <source>Open the main menu</source>
        <translation>Открыть главное меню</translation>
    </message>
    <message>
        <source>Choose a contact</source>
        <translation>Выбрать контакт</translation>
    </message>
    <message>
        <source>Enter</source>
        <translation>Enter</translation>
    </message>
    <message>
        <source>Open the contact&apos;s message window</source>
        <translation>Открыть окно сообщений контакта</translation>
    </message>
    <message>
        <source>Menu, Shift+F10</source>
        <translation>Menu, Shift+F10</translation>
    </message>
    <message>
        <source>Open the contact&apos;s menu</source>
        <translation>Открыть меню контакта</translation>
    </message>
    <message>
        <source>F11</source>
        <translation>F11</translation>
    </message>
    <message>
        <source>Redraw the contact list</source>
        <translation>Перерисовать список контактов</translation>
    </message>
    <message>
        <source>F12</source>
        <translation>F12</translation>
    </message>
    <message>
        <source>Connect again</source>
        <translation>Подключиться снова</translation>
    </message>
    <message>
        <source>Menus</source>
        <translation>Меню</translation>
    </message>
    <message>
        <source>Up, Down</source>
        <translation>Вверх, Вниз</translation>
    </message>
    <message>
        <source>Move between items</source>
        <translation>Переход между пунктами</translation>
    </message>
    <message>
        <source>Enter, Space</source>
        <translation>Enter, Пробел</translation>
    </message>
    <message>
        <source>Choose the item</source>
        <translation>Выбрать пункт</translation>
    </message>
    <message>
        <source>First letter</source>
        <translation>Первая буква</translation>
    </message>
    <message>
        <source>Go to the item, or choose it when it is the only one</source>
        <translation>Перейти к пункту, а если он единственный — выбрать его</translation>
    </message>
    <message>
        <source>Esc</source>
        <translation>Esc</translation>
    </message>
    <message>
        <source>Close the menu</source>
        <translation>Закрыть меню</translation>
    </message>
    <message>
        <source>Message window</source>
        <translation>Окно сообщений</translation>
    </message>
    <message>
        <source>Ctrl+Enter</source>
        <translation>Ctrl+Enter</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Отправить</translation>
    </message>
    <message>
        <source>F8</source>
        <translation>F8</translation>
    </message>
    <message>
        <source>The contact&apos;s history</source>
        <translation>История контакта</translation>
    </message>
    <message>
        <source>Close; a typed message is kept for the next opening</source>
        <translation>Закрыть; набранное сообщение сохранится</translation>
    </message>
    <message>
        <source>Away message</source>
        <translation>Сообщение об отсутствии</translation>
    </message>
    <message>
        <source>New line</source>
        <translation>Новая строка</translation>
    </message>
    <message>
        <source>Save the text</source>
        <translation>Сохранить текст</translation>
    </message>
    <message>
        <source>Keep the text as it was</source>
        <translation>Оставить текст без изменений</translation>
    </message>
    <message>
        <source>Tab</source>
        <translation>Tab</translation>
    </message>
    <message>
        <source>Next control</source>
        <translation>Следующий элемент</translation>
    </message>
    <message>
        <source>Keyboard</source>
        <translation>Клавиатура</translation>
    </message>
    <message>
        <source>Keys</source>
        <translation>Клавиши</translation>
    </message>
    <message>
        <source>Does</source>
        <translation>Действие</translation>
    </message>
    <message>
        <source>Search/Add</source>
        <translation>Поиск/Добавление</translation>
    </message>
    <message>
        <source>Enter on a result</source>
        <translation>Enter в списке результатов</translation>
    </message>
    <message>
        <source>Add the contact</source>
        <translation>Добавить контакт</translation>
    </message>
    <message>
        <source>Up, Down, Home, End, Page Up, Page Down</source>
        <translation>Вверх, Вниз, Home, End, Page Up, Page Down</translation>
    </message>
    <message>
        <source>F2</source>
        <translation>F2</translation>
    </message>
    <message>
        <source>Send, or reply</source>
        <translation>Отправить или ответить</translation>
    </message>
    <message>
        <source>F4, F6</source>
        <translation>F4, F6</translation>
    </message>
    <message>
        <source>Next message; switch between message and URL</source>
        <translation>Следующее сообщение; сообщение или URL</translation>
    </message>
</context>
<context>
    <name>KitStrings</name>
    <message>
        <source>URL.URL Messages</source>
        <comment>7500</comment>
        <extracomment>options notebook: tab text, full stop, page title</extracomment>
        <translation>URL.Сообщения с URL</translation>
    </message>
    <message>
        <source>Away.Away messages/Away on lock-up</source>
        <comment>7510</comment>
        <extracomment>options notebook: tab text, full stop, page title</extracomment>
        <translation>Отсутствие.Сообщения об отсутствии и блокировка</translation>
    </message>
    <message>
        <source>Online</source>
        <comment>7600</comment>
        <extracomment>status name in the status menu</extracomment>
        <translation>В сети</translation>
    </message>
    <message>
        <source>Invisible</source>
        <comment>7601</comment>
        <extracomment>status name in the status menu</extracomment>
        <translation>Невидимый</translation>
    </message>
    <message>
        <source>DND</source>
        <comment>7602</comment>
        <extracomment>status name in the status menu</extracomment>
        <translation>Не беспокоить</translation>
    </message>
    <message>
        <source>Busy</source>
        <comment>7603</comment>
        <extracomment>status name in the status menu</extracomment>
        <translation>Занят</translation>
    </message>
    <message>
        <source>N/A</source>
        <comment>7604</comment>
        <extracomment>status name in the status menu</extracomment>
        <translation>Недоступен</translation>
    </message>
    <message>
        <source>Away</source>
        <comment>7605</comment>
        <extracomment>status name in the status menu</extracomment>
        <translation>Отошёл</translation>
    </message>
    <message>
        <source>Free for chat</source>
        <comment>7606</comment>
        <extracomment>status name in the status menu</extracomment>
        <translation>Готов поболтать</translation>
    </message>
    <message>
        <source>Coffee break</source>
        <comment>7607</comment>
        <extracomment>status name in the status menu</extracomment>
        <translation>Перерыв на кофе</translation>
    </message>
    <message>
        <source>Working</source>
        <comment>7608</comment>
        <extracomment>status name in the status menu</extracomment>
        <translation>Работаю</translation>
    </message>
    <message>
        <source>Extra DND</source>
        <comment>7609</comment>
        <extracomment>status name in the status menu</extracomment>
        <translation>Совсем не беспокоить</translation>
    </message>
    <message>
        <source>Offline</source>
        <comment>7610</comment>
        <extracomment>status name in the status menu</extracomment>
        <translation>Не в сети</translation>
    </message>
    <message>
        <source>countries.ini</source>
        <comment>country list file</comment>
        <extracomment>the country list file of the user details; a language with its own file names it here</extracomment>
        <translation>countries.ru.ini</translation>
    </message>
</context>
<context>
    <name>LineEdit</name>
    <message>
        <source>Clear</source>
        <translation>Очистить</translation>
    </message>
</context>
<context>
    <name>LocalePage</name>
    <message>
        <source>Remote code page:</source>
        <translation>Кодировка собеседников:</translation>
    </message>
    <message>
        <source>Use the DCPLUS translation library</source>
        <translation>Перекодировка библиотекой DCPLUS</translation>
    </message>
    <message>
        <source>System language</source>
        <translation>Язык системы</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>Язык:</translation>
    </message>
    <message>
        <source>A new language takes effect at the next start.</source>
        <translation>Новый язык вступит в силу при следующем запуске.</translation>
    </message>
</context>
<context>
    <name>LogonDialog</name>
    <message>
        <source>Telvo Startup</source>
        <translation>Запуск Telvo</translation>
    </message>
    <message>
        <source>Save Password</source>
        <translation>Сохранить пароль</translation>
    </message>
    <message>
        <source>User&apos;s UIN:</source>
        <translation>UIN:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Пароль:</translation>
    </message>
    <message>
        <source>Logon</source>
        <translation>Войти</translation>
    </message>
    <message>
        <source>New User</source>
        <translation>Новый пользователь</translation>
    </message>
    <message>
        <source>The server and its port, as host:port</source>
        <translation>Сервер и его порт, в виде узел:порт</translation>
    </message>
    <message>
        <source>Server:</source>
        <translation>Сервер:</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Online</source>
        <translation>В сети</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Все</translation>
    </message>
    <message>
        <source>Initializing</source>
        <translation>Инициализация</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Система</translation>
    </message>
    <message>
        <source>Search/Add</source>
        <translation>Поиск</translation>
    </message>
    <message>
        <source>Shutdown</source>
        <translation>Выход</translation>
    </message>
    <message>
        <source>Send Message</source>
        <translation>Отправить сообщение</translation>
    </message>
    <message>
        <source>Send URL</source>
        <translation>Отправить URL</translation>
    </message>
    <message>
        <source>Chat</source>
        <translation>Чат</translation>
    </message>
    <message>
        <source>Send File</source>
        <translation>Отправить файл</translation>
    </message>
    <message>
        <source>Update basic info</source>
        <translation>Обновить сведения</translation>
    </message>
    <message>
        <source>View Homepage</source>
        <translation>Открыть домашнюю страницу</translation>
    </message>
    <message>
        <source>Re-Ask Authorization</source>
        <translation>Повторить запрос авторизации</translation>
    </message>
    <message>
        <source>Remove from list</source>
        <translation>Удалить из списка</translation>
    </message>
    <message>
        <source>User info</source>
        <translation>Сведения о контакте</translation>
    </message>
    <message>
        <source>History</source>
        <translation>История</translation>
    </message>
    <message>
        <source>Search/Add Users</source>
        <translation>Поиск и добавление контактов</translation>
    </message>
    <message>
        <source>Configure</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>Current User</source>
        <translation>Мои данные</translation>
    </message>
    <message>
        <source>About Telvo</source>
        <translation>О программе Telvo</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Отключиться</translation>
    </message>
    <message>
        <source>Retry now</source>
        <translation>Повторить сейчас</translation>
    </message>
    <message>
        <source>%1: this window is not available in this version yet.</source>
        <translation>%1: это окно в данной версии пока недоступно.</translation>
    </message>
    <message>
        <source>Keyboard</source>
        <translation>Клавиатура</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Статус</translation>
    </message>
    <message>
        <source>Contact</source>
        <translation>Контакт</translation>
    </message>
    <message>
        <source>Scripts</source>
        <translation>Сценарии</translation>
    </message>
    <message>
        <source>Main menu</source>
        <translation>Главное меню</translation>
    </message>
</context>
<context>
    <name>MessageWindow</name>
    <message numerus="yes">
        <source>The message is %n byte(s) too long to send through the server.</source>
        <translation>
            <numerusform>Сообщение на %n байт длиннее, чем можно отправить через сервер.</numerusform>
            <numerusform>Сообщение на %n байта длиннее, чем можно отправить через сервер.</numerusform>
            <numerusform>Сообщение на %n байт длиннее, чем можно отправить через сервер.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The message is %n byte(s) too long to send directly.</source>
        <translation>
            <numerusform>Сообщение на %n байт длиннее, чем можно отправить напрямую.</numerusform>
            <numerusform>Сообщение на %n байта длиннее, чем можно отправить напрямую.</numerusform>
            <numerusform>Сообщение на %n байт длиннее, чем можно отправить напрямую.</numerusform>
        </translation>
    </message>
    <message>
        <source>No file matches &quot;%1&quot;.</source>
        <translation>Нет файлов, подходящих под «%1».</translation>
    </message>
    <message>
        <source>Choose files that exist and send the request again.</source>
        <translation>Выберите существующие файлы и отправьте запрос снова.</translation>
    </message>
    <message>
        <source>Reason for rejecting the request:</source>
        <translation>Причина отказа:</translation>
    </message>
    <message>
        <source>Enter, Ctrl+Enter or F2</source>
        <translation>Enter, Ctrl+Enter или F2</translation>
    </message>
    <message>
        <source>Ctrl+Enter or F2</source>
        <translation>Ctrl+Enter или F2</translation>
    </message>
    <message>
        <source>Telvo Message</source>
        <translation>Сообщение Telvo</translation>
    </message>
    <message>
        <source>Urgent</source>
        <translation>Срочно</translation>
    </message>
    <message>
        <source>Auto-Open</source>
        <translation>Автооткрытие</translation>
    </message>
    <message numerus="yes">
        <source>%1 byte(s) left</source>
        <translation>
            <numerusform>Ещё %1 байт</numerusform>
            <numerusform>Ещё %1 байта</numerusform>
            <numerusform>Ещё %1 байт</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 byte(s) left (server), %2 direct</source>
        <translation>
            <numerusform>Ещё %1 байт (сервер), %2 напрямую</numerusform>
            <numerusform>Ещё %1 байта (сервер), %2 напрямую</numerusform>
            <numerusform>Ещё %1 байт (сервер), %2 напрямую</numerusform>
        </translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Сообщение</translation>
    </message>
    <message>
        <source>URL</source>
        <translation>URL</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Файл</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Описание</translation>
    </message>
    <message numerus="yes">
        <source>%n more in history</source>
        <translation>
            <numerusform>ещё %n сообщение в истории</numerusform>
            <numerusform>ещё %n сообщения в истории</numerusform>
            <numerusform>ещё %n сообщений в истории</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n more not received</source>
        <translation>
            <numerusform>ещё %n сообщение не получено</numerusform>
            <numerusform>ещё %n сообщения не получены</numerusform>
            <numerusform>ещё %n сообщений не получено</numerusform>
        </translation>
    </message>
    <message>
        <source>History is off for this contact: only this session&apos;s messages are shown.</source>
        <translation>История для этого контакта выключена: показаны только сообщения этого сеанса.</translation>
    </message>
    <message numerus="yes">
        <source>%n message(s) to this contact were not delivered.</source>
        <translation>
            <numerusform>%n сообщение этому контакту не доставлено.</numerusform>
            <numerusform>%n сообщения этому контакту не доставлены.</numerusform>
            <numerusform>%n сообщений этому контакту не доставлено.</numerusform>
        </translation>
    </message>
    <message>
        <source>Not delivered: “%1”</source>
        <translation>Не доставлено: «%1»</translation>
    </message>
    <message>
        <source>A message to this contact was not delivered.</source>
        <translation>Сообщение этому контакту не доставлено.</translation>
    </message>
</context>
<context>
    <name>NatPage</name>
    <message>
        <source>Always enabled</source>
        <translation>Всегда включено</translation>
    </message>
    <message>
        <source>Always disabled</source>
        <translation>Всегда выключено</translation>
    </message>
    <message>
        <source>Auto-detect</source>
        <translation>Определять автоматически</translation>
    </message>
    <message>
        <source>Interfaces:</source>
        <translation>Интерфейсы:</translation>
    </message>
    <message>
        <source>Search for local Webserver (presence of http port)</source>
        <translation>Искать локальный веб-сервер (открытый порт HTTP)</translation>
    </message>
    <message>
        <source>Disabled if NAT/Socks</source>
        <translation>Выключено при NAT/Socks</translation>
    </message>
    <message>
        <source>Personal page</source>
        <translation>Личная страница</translation>
    </message>
    <message>
        <source>Nat/Socks</source>
        <translation>NAT/Socks</translation>
    </message>
</context>
<context>
    <name>OptionsNotebook</name>
    <message>
        <source>Pages</source>
        <translation>Страницы</translation>
    </message>
</context>
<context>
    <name>QueryDialog</name>
    <message>
        <source>Confirm operation</source>
        <translation>Подтверждение</translation>
    </message>
    <message>
        <source>ICQ#:</source>
        <translation>ICQ#:</translation>
    </message>
    <message>
        <source>Nick:</source>
        <translation>Ник:</translation>
    </message>
    <message>
        <source>Save Text</source>
        <translation>Сохранить текст</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Текст</translation>
    </message>
</context>
<context>
    <name>SearchWindow</name>
    <message>
        <source>Search/Add Users</source>
        <translation>Поиск и добавление контактов</translation>
    </message>
    <message>
        <source>ICQ#:</source>
        <translation>ICQ#:</translation>
    </message>
    <message>
        <source>User&apos;s nick:</source>
        <translation>Ник:</translation>
    </message>
    <message>
        <source>First name:</source>
        <translation>Имя:</translation>
    </message>
    <message>
        <source>Last name:</source>
        <translation>Фамилия:</translation>
    </message>
    <message>
        <source>User&apos;s E-Mail:</source>
        <translation>E-mail:</translation>
    </message>
    <message>
        <source>ICQ#</source>
        <translation>ICQ#</translation>
    </message>
    <message>
        <source>Nick</source>
        <translation>Ник</translation>
    </message>
    <message>
        <source>First name</source>
        <translation>Имя</translation>
    </message>
    <message>
        <source>Last name</source>
        <translation>Фамилия</translation>
    </message>
    <message>
        <source>E-Mail</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>Authorize</source>
        <translation>Авторизация</translation>
    </message>
    <message>
        <source>Start Search</source>
        <translation>Начать поиск</translation>
    </message>
    <message>
        <source>Add user</source>
        <translation>Добавить контакт</translation>
    </message>
    <message>
        <source>Authorize me</source>
        <translation>Запросить авторизацию</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Сообщение</translation>
    </message>
    <message>
        <source>Results</source>
        <translation>Результаты</translation>
    </message>
</context>
<context>
    <name>ServerPage</name>
    <message>
        <source>Server:</source>
        <translation>Сервер:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Порт:</translation>
    </message>
    <message>
        <source>Retry every</source>
        <translation>Повторять каждые</translation>
    </message>
    <message>
        <source>seconds (0 disable)</source>
        <translation>секунд (0 — никогда)</translation>
    </message>
    <message>
        <source>Don&apos;t show my IP address to other users</source>
        <translation>Не показывать мой IP-адрес другим пользователям</translation>
    </message>
    <message>
        <source>Don&apos;t accept connections from unknown users</source>
        <translation>Не принимать соединения от незнакомых пользователей</translation>
    </message>
    <message>
        <source>Hide Window when disconnected</source>
        <translation>Скрывать окно при отключении</translation>
    </message>
    <message>
        <source>Login server</source>
        <translation>Сервер входа</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Соединение</translation>
    </message>
</context>
<context>
    <name>SoundsPage</name>
    <message>
        <source>Event:</source>
        <translation>Событие:</translation>
    </message>
    <message>
        <source>File/Macro:</source>
        <translation>Файл/макрос:</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Обзор</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Прослушать</translation>
    </message>
    <message>
        <source>(For speaker sounds use %frequency1,duration1,frequency2,duration2,...)</source>
        <translation>(Для динамика: %частота1,длительность1,частота2,длительность2,…)</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Не в сети</translation>
    </message>
    <message>
        <source>Events</source>
        <translation>События</translation>
    </message>
    <message>
        <source>Enable sounds when</source>
        <translation>Звуки в статусах</translation>
    </message>
    <message>
        <source>The sound device is shareable</source>
        <translation>Звуковое устройство можно делить с другими программами</translation>
    </message>
</context>
<context>
    <name>TemporaryMainWindow</name>
    <message>
        <source>Telvo</source>
        <translation>Telvo</translation>
    </message>
    <message>
        <source>UIN %1</source>
        <translation>UIN %1</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>Подключение</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Не в сети</translation>
    </message>
    <message>
        <source>Online (mode %1)</source>
        <translation>В сети (статус %1)</translation>
    </message>
</context>
<context>
    <name>TransferWindow</name>
    <message>
        <source>Files:</source>
        <translation>Файлы:</translation>
    </message>
    <message>
        <source>Current:</source>
        <translation>Текущий:</translation>
    </message>
    <message>
        <source>Status:</source>
        <translation>Состояние:</translation>
    </message>
    <message>
        <source>Starting</source>
        <translation>Запуск</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Размер:</translation>
    </message>
    <message>
        <source>Elapsed:</source>
        <translation>Прошло:</translation>
    </message>
    <message>
        <source>Remaining:</source>
        <translation>Осталось:</translation>
    </message>
    <message>
        <source>CPS:</source>
        <translation>Байт/с:</translation>
    </message>
    <message>
        <source>Speed:</source>
        <translation>Скорость:</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Пропустить</translation>
    </message>
    <message>
        <source>File number</source>
        <translation>Номер файла</translation>
    </message>
    <message>
        <source>Current file</source>
        <translation>Текущий файл</translation>
    </message>
    <message>
        <source>All files</source>
        <translation>Все файлы</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Открыть</translation>
    </message>
    <message>
        <source>Show in folder</source>
        <translation>Показать в папке</translation>
    </message>
</context>
<context>
    <name>UnreadIndicator</name>
    <message numerus="yes">
        <source>%n unread message(s) from %1</source>
        <translation>
            <numerusform>%n непрочитанное сообщение от %1</numerusform>
            <numerusform>%n непрочитанных сообщения от %1</numerusform>
            <numerusform>%n непрочитанных сообщений от %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>UrlPage</name>
    <message>
        <source>Program:</source>
        <translation>Программа:</translation>
    </message>
    <message>
        <source>Arguments:</source>
        <translation>Аргументы:</translation>
    </message>
    <message>
        <source>Folder:</source>
        <translation>Папка:</translation>
    </message>
    <message>
        <source>Default Web Browser</source>
        <translation>Веб-браузер</translation>
    </message>
    <message>
        <source>URL Objects</source>
        <translation>Ярлыки URL</translation>
    </message>
</context>
<context>
    <name>UserFlagsPage</name>
    <message>
        <source>Waiting for authorization</source>
        <translation>Ожидает авторизации</translation>
    </message>
    <message>
        <source>Ignore user</source>
        <translation>Игнорировать контакт</translation>
    </message>
    <message>
        <source>Enable Helpers</source>
        <translation>Запускать помощников</translation>
    </message>
    <message>
        <source>Auto-Open</source>
        <translation>Автооткрытие</translation>
    </message>
    <message>
        <source>Don&apos;t show away</source>
        <translation>Не показывать сообщение об отсутствии</translation>
    </message>
    <message>
        <source>Don&apos;t send away</source>
        <translation>Не отправлять сообщение об отсутствии</translation>
    </message>
    <message>
        <source>Always accept</source>
        <translation>Всегда принимать файлы</translation>
    </message>
    <message>
        <source>Always resume</source>
        <translation>Всегда докачивать файлы</translation>
    </message>
    <message>
        <source>Enable log</source>
        <translation>Вести журнал</translation>
    </message>
    <message>
        <source>Normal behavior</source>
        <translation>Обычная</translation>
    </message>
    <message>
        <source>Always Invisible</source>
        <translation>Всегда невидим</translation>
    </message>
    <message>
        <source>Always Visible</source>
        <translation>Всегда видим</translation>
    </message>
    <message>
        <source>User options</source>
        <translation>Параметры контакта</translation>
    </message>
    <message>
        <source>Visibility</source>
        <translation>Видимость</translation>
    </message>
    <message>
        <source>Enter sends the message (Shift+Enter for a new line)</source>
        <translation>Enter отправляет сообщение (Shift+Enter — новая строка)</translation>
    </message>
    <message>
        <source>Message window</source>
        <translation>Окно сообщений</translation>
    </message>
    <message>
        <source>The auto-open feature needs configuration in the global options</source>
        <translation>Автооткрытие настраивается в общих настройках</translation>
    </message>
    <message>
        <source>Enable History</source>
        <translation>Вести историю</translation>
    </message>
    <message>
        <source>Show the conversation above the message</source>
        <translation>Показывать переписку над сообщением</translation>
    </message>
</context>
<context>
    <name>UserFlagsWindow</name>
    <message>
        <source>User options</source>
        <translation>Параметры контакта</translation>
    </message>
</context>
<context>
    <name>UserInfoWindow</name>
    <message>
        <source>User Information</source>
        <translation>Сведения о контакте</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Параметры</translation>
    </message>
    <message>
        <source>About</source>
        <translation>О себе</translation>
    </message>
</context>
<context>
    <name>telvo::gui::AwayTextPrompt</name>
    <message>
        <source>Away message</source>
        <translation>Сообщение об отсутствии</translation>
    </message>
    <message>
        <source>Texts used before</source>
        <translation>Прежние тексты</translation>
    </message>
    <message>
        <source>Return starts a new line, Ctrl+Return keeps the text, Esc leaves the current text.</source>
        <translation>Enter начинает новую строку, Ctrl+Enter сохраняет текст, Esc оставляет текущий текст.</translation>
    </message>
    <message>
        <source>Keep current</source>
        <translation>Оставить текущий</translation>
    </message>
    <message>
        <source>Away message: %1</source>
        <translation>Сообщение об отсутствии: %1</translation>
    </message>
    <message>
        <source>The message people see while you are %1:</source>
        <translation>Сообщение, которое видят другие, пока вы в статусе «%1»:</translation>
    </message>
    <message>
        <source>No texts used before</source>
        <translation>Прежних текстов нет</translation>
    </message>
    <message>
        <source>Texts used before…</source>
        <translation>Прежние тексты…</translation>
    </message>
</context>
<context>
    <name>telvo::gui::ConversationView</name>
    <message>
        <source>Conversation</source>
        <translation>Переписка</translation>
    </message>
</context>
<context>
    <name>telvo::gui::HistoryWindow</name>
    <message>
        <source>History</source>
        <translation>История</translation>
    </message>
    <message>
        <source>Search: words, prefix*, &quot;a phrase&quot;</source>
        <translation>Поиск: слова, начало*, &quot;фраза&quot;</translation>
    </message>
    <message>
        <source>Any direction</source>
        <translation>Любое направление</translation>
    </message>
    <message>
        <source>Any type</source>
        <translation>Любой тип</translation>
    </message>
    <message>
        <source>Messages</source>
        <translation>Сообщения</translation>
    </message>
    <message>
        <source>URLs</source>
        <translation>URL</translation>
    </message>
    <message>
        <source>Authorization requests</source>
        <translation>Запросы авторизации</translation>
    </message>
    <message>
        <source>You were added</source>
        <translation>Вас добавили</translation>
    </message>
    <message>
        <source>From</source>
        <translation>С</translation>
    </message>
    <message>
        <source>History is off for this contact: new messages are not kept.</source>
        <translation>История для этого контакта выключена: новые сообщения не сохраняются.</translation>
    </message>
    <message>
        <source>Turn history on</source>
        <translation>Включить историю</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Копировать</translation>
    </message>
    <message>
        <source>Export…</source>
        <translation>Экспорт…</translation>
    </message>
    <message>
        <source>Delete history…</source>
        <translation>Удалить историю…</translation>
    </message>
    <message>
        <source>to</source>
        <translation>по</translation>
    </message>
    <message>
        <source>Delete the whole history of %1?</source>
        <translation>Удалить всю историю с %1?</translation>
    </message>
    <message>
        <source>Delete this message…</source>
        <translation>Удалить это сообщение…</translation>
    </message>
    <message>
        <source>Delete this message from the history?</source>
        <translation>Удалить это сообщение из истории?</translation>
    </message>
    <message>
        <source>All contacts</source>
        <translation>Все контакты</translation>
    </message>
    <message>
        <source>Search is not available: %1</source>
        <translation>Поиск недоступен: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n match(es)</source>
        <translation>
            <numerusform>%n совпадение</numerusform>
            <numerusform>%n совпадения</numerusform>
            <numerusform>%n совпадений</numerusform>
        </translation>
    </message>
    <message>
        <source>Building the search index: %1%</source>
        <translation>Построение поискового индекса: %1%</translation>
    </message>
    <message>
        <source>The search index cannot be written (%1); history is kept, search shows what was indexed.</source>
        <translation>Не удаётся записать поисковый индекс (%1); история сохраняется, поиск показывает уже проиндексированное.</translation>
    </message>
    <message>
        <source>Search index ready</source>
        <translation>Поисковый индекс готов</translation>
    </message>
    <message>
        <source>Conversation as text…</source>
        <translation>Переписку как текст…</translation>
    </message>
    <message>
        <source>Conversation as HTML…</source>
        <translation>Переписку как HTML…</translation>
    </message>
    <message>
        <source>Results as text…</source>
        <translation>Результаты как текст…</translation>
    </message>
    <message>
        <source>Results as HTML…</source>
        <translation>Результаты как HTML…</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Экспорт</translation>
    </message>
    <message>
        <source>HTML (*.html)</source>
        <translation>HTML (*.html)</translation>
    </message>
    <message>
        <source>Text (*.txt)</source>
        <translation>Текст (*.txt)</translation>
    </message>
    <message>
        <source>Exported to %1</source>
        <translation>Экспортировано в %1</translation>
    </message>
    <message>
        <source>Could not write %1</source>
        <translation>Не удалось записать %1</translation>
    </message>
    <message>
        <source>Contact</source>
        <translation>Контакт</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Дата</translation>
    </message>
    <message>
        <source>Direction</source>
        <translation>Направление</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Текст</translation>
    </message>
</context>
</TS>
