<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>ContactList</name>
    <message numerus="yes">
        <source>%n unread</source>
        <translation>
            <numerusform>%n unread</numerusform>
            <numerusform>%n unread</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MessageWindow</name>
    <message numerus="yes">
        <source>The message is %n byte(s) too long to send through the server.</source>
        <translation>
            <numerusform>The message is %n byte too long to send through the server.</numerusform>
            <numerusform>The message is %n bytes too long to send through the server.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The message is %n byte(s) too long to send directly.</source>
        <translation>
            <numerusform>The message is %n byte too long to send directly.</numerusform>
            <numerusform>The message is %n bytes too long to send directly.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 byte(s) left</source>
        <translation>
            <numerusform>%1 byte left</numerusform>
            <numerusform>%1 bytes left</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 byte(s) left (server), %2 direct</source>
        <translation>
            <numerusform>%1 byte left (server), %2 direct</numerusform>
            <numerusform>%1 bytes left (server), %2 direct</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n more in history</source>
        <translation>
            <numerusform>%n more in history</numerusform>
            <numerusform>%n more in history</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n more not received</source>
        <translation>
            <numerusform>%n more not received</numerusform>
            <numerusform>%n more not received</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n message(s) to this contact were not delivered.</source>
        <translation>
            <numerusform>%n message to this contact was not delivered.</numerusform>
            <numerusform>%n messages to this contact were not delivered.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>UnreadIndicator</name>
    <message numerus="yes">
        <source>%n unread message(s) from %1</source>
        <translation>
            <numerusform>%n unread message from %1</numerusform>
            <numerusform>%n unread messages from %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>telvo::gui::HistoryWindow</name>
    <message numerus="yes">
        <source>%n match(es)</source>
        <translation>
            <numerusform>%n match</numerusform>
            <numerusform>%n matches</numerusform>
        </translation>
    </message>
</context>
</TS>
