// The core's server and connection page, and the address-translation page
// of the network library.
#include <QCoreApplication>
#include <QVBoxLayout>

#include "dialogs/options/optionpage.h"
#include "dialogs/widgets.h"
#include "telvo/dialogs.h"
#include "telvo/kit.h"
#include "telvo/options.h"

namespace telvo::dialogs {

namespace {

// Upper end of the retry box's range. QSpinBox clamps to it, so a stored 20000 is shown as 10000
// and the next save writes 10000 back.
constexpr int kReconnectMax = 10000;

class ServerPage final : public OptionPage {
    Q_DECLARE_TR_FUNCTIONS(ServerPage)

  public:
    explicit ServerPage(QWidget* parent) : OptionPage(parent) {
        auto* form = makeForm();
        form->addRow(tr("Server:"), makeEdit(162));
        m_port = makeEdit(163, 5);
        m_port->setText("4000");
        m_port->setMaximumWidth(80);
        form->addRow(tr("Port:"), m_port);
        auto* retry = new QHBoxLayout;
        m_reconnect = tagged(new QSpinBox, 170);
        m_reconnect->setRange(0, kReconnectMax);
        retry->addWidget(makeLabelFor(tr("Retry every"), m_reconnect));
        retry->addWidget(m_reconnect);
        retry->addWidget(new QLabel(tr("seconds (0 disable)")));
        retry->addStretch();
        auto* options = new QVBoxLayout;
        options->addWidget(makeCheck(153, tr("Don't show my IP address to other users")));
        options->addWidget(makeCheck(102, tr("Don't accept connections from unknown users")));
        options->addWidget(makeCheck(101, tr("Hide Window when disconnected")));
        options->addLayout(retry);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(makeGroup(tr("Login server"), form));
        layout->addWidget(makeGroup(tr("Connection"), options));
        layout->addStretch();
    }

  protected:
    // Reached through dataArrived() once m_data is set. The last argument of each ICQLoadLong is
    // the value used for a missing key: a new profile hides the address, refuses unknown users,
    // keeps the window and retries every 120 seconds.
    void load() override {
        ICQSession* s = session();
        ICQLoadDlgText(m_data, handle(), 162, "SERVER");
        ICQLoadDlgText(m_data, handle(), 163, "SRVPort");
        controls().setChecked(153, ICQLoadLong(s, "HIDEIP", 1) != 0);
        // Stored the other way round: the box says "don't accept".
        controls().setChecked(102, ICQLoadLong(s, "ACCEPTALL", 0) == 0);
        controls().setChecked(101, ICQLoadLong(s, "AUTOHIDE", 0) != 0);
        m_reconnect->setValue(ICQLoadLong(s, "RECONNECT", 120));
    }
    void save() override {
        ICQSession* s = session();
        ICQSaveDlgText(m_data, handle(), 162, "SERVER");
        ICQSaveDlgText(m_data, handle(), 163, "SRVPort");
        ICQSaveLong(s, "HIDEIP", controls().checked(153) ? 1 : 0);
        // Mirrors the inverted test in load(): a ticked box stores 0, and 0 loads as ticked again.
        // Changing one side alone would flip the setting on every save.
        ICQSaveLong(s, "ACCEPTALL", controls().checked(102) ? 0 : 1);
        ICQSaveLong(s, "AUTOHIDE", controls().checked(101) ? 1 : 0);
        ICQSaveLong(s, "RECONNECT", m_reconnect->value());
    }

  private:
    QLineEdit* m_port = nullptr;
    QSpinBox* m_reconnect = nullptr;
};

class NatPage final : public OptionPage {
    Q_DECLARE_TR_FUNCTIONS(NatPage)

  public:
    explicit NatPage(QWidget* parent) : OptionPage(parent) {
        auto* nat = new QVBoxLayout;
        for (auto [id, text] :
             {std::pair{167, tr("Always enabled")}, std::pair{168, tr("Always disabled")},
              std::pair{169, tr("Auto-detect")}}) {
            QRadioButton* radio = makeRadio(id, text);
            connect(radio, &QRadioButton::toggled, this, [this] { updateField(); });
            nat->addWidget(radio);
        }
        auto* interfaces = makeForm();
        interfaces->addRow(tr("Interfaces:"), makeEdit(175));
        nat->addLayout(interfaces);
        auto* personal = new QVBoxLayout;
        personal->addWidget(makeRadio(164, tr("Always enabled")));
        personal->addWidget(makeRadio(165, tr("Always disabled")));
        personal->addWidget(
            makeRadio(166, tr("Search for local Webserver (presence of http port)")));
        personal->addWidget(makeCheck(154, tr("Disabled if NAT/Socks")));
        m_personal = makeGroup(tr("Personal page"), personal);
        m_personal->setEnabled(false);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(makeGroup(tr("Nat/Socks"), nat));
        layout->addWidget(m_personal);
        layout->addStretch();
    }

  protected:
    void load() override {
        char text[256];
        ICQLoadString(session(), "Interfaces", sizeof text, text, "lan0,ppp0");
        controls().setText(175, text);
        controls().setChecked(154, false);
        // One value per radio button, counted up from id 167: 1 selects 167, 2 selects 168 and 0
        // selects 169. The -1 closes the table, since no count is passed.
        const int16_t values[] = {1, 2, 0, -1};
        ICQLoadRadioButton(m_data, handle(), 167, "NATCHECK", 2, values);
        // Needed even though the buttons are connected: toggled is not emitted when loading leaves
        // a button as it was, and the field would then keep its old state.
        updateField();
    }
    void save() override {
        // Stays 0 for "Auto-detect" and also when no button is checked. The numbers must agree
        // with the table in load().
        int32_t mode = 0;
        if (controls().checked(167))
            mode = 1;
        else if (controls().checked(168))
            mode = 2;
        ICQSaveLong(session(), "NATCHECK", mode);
        ICQSaveDlgText(m_data, handle(), 175, "Interfaces");
    }

  private:
    // The interface list matters to the user only under "Auto-detect", so it is locked for the two
    // fixed choices. Its text is still saved while locked.
    void updateField() { controls().setEnabled(175, controls().checked(169)); }

    QGroupBox* m_personal = nullptr;
};

}  // namespace

OptionPage* makeServerPage(QWidget* parent) {
    return new ServerPage(parent);
}
OptionPage* makeNatPage(QWidget* parent) {
    return new NatPage(parent);
}

}  // namespace telvo::dialogs

// Called by the notebook while it builds its pages. Returns 1 if the page was added and 0 if not;
// exceptions end here because they must not cross the C interface.
extern "C" int ICQConfigureNetwork(ICQSession*, TelvoWindow notebook) {
    try {
        return ICQMntDialog(notebook, ICQ_TAB_NONE, &telvo::dialogs::libraryPage,
                            ICQ_MODULE_DIALOGS, 601, 8500) != 0;
    } catch (...) {
        return 0;
    }
}
