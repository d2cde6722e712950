// Small builders for the controls of the library's pages and windows; each
// control carries its id as "controlId".
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "gui/qtwindow.h"

namespace telvo::dialogs {

template <typename W>
W* tagged(W* widget, int id) {
    if (id != 0)
        gui::setControlId(widget, id);
    return widget;
}

inline QLineEdit* makeEdit(int id, int maxBytes = 255, bool readOnly = false) {
    auto* edit = tagged(new QLineEdit, id);
    edit->setMaxLength(maxBytes);
    edit->setReadOnly(readOnly);
    return edit;
}
inline QCheckBox* makeCheck(int id, const QString& text) {
    return tagged(new QCheckBox(text), id);
}
inline QRadioButton* makeRadio(int id, const QString& text) {
    return tagged(new QRadioButton(text), id);
}
inline QPushButton* makeButton(int id, const QString& text) {
    return tagged(new QPushButton(text), id);
}
inline QListWidget* makeList(int id) {
    return tagged(new QListWidget, id);
}
// A list never narrower than its longest item, whatever the language and font.
inline QListWidget* widenToItems(QListWidget* list) {
    list->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    list->setSizePolicy(QSizePolicy::Minimum, list->sizePolicy().verticalPolicy());
    return list;
}
inline QLabel* makeLabel(const QString& text, int id = 0) {
    return tagged(new QLabel(text), id);
}
// A label that names field for a screen reader (and moves the focus to it).
inline QLabel* makeLabelFor(const QString& text, QWidget* field) {
    auto* label = new QLabel(text);
    label->setBuddy(field);
    return label;
}
// A form whose labels line up on the right, as every page of the notebook has it.
inline QFormLayout* makeForm() {
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return form;
}
inline QGroupBox* makeGroup(const QString& title, QLayout* layout) {
    auto* group = new QGroupBox(title);
    group->setLayout(layout);
    return group;
}

}  // namespace telvo::dialogs
