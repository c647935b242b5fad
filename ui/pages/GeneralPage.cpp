#include "GeneralPage.h"

#include "AddressAllocation.h"
#include "BoardContext.h"
#include "GeneralFieldLimits.h"
#include "GeneralItemEncoding.h"
#include "GeneralTransactions.h"
#include "NumberField.h"
#include "PageHost.h"
#include "StoreText.h"
#include "WindowMessages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <string>

namespace tarvex::ui {

namespace {

constexpr const char* kGreenCaptions[8] = {"Basic DCC Packet", "eXtd DCC Packet", "Pellam Message", "Tarvex Message",
                                           "Green 4",          "Green 5",         "Green 6",        "Idle Flash"};
constexpr const char* kOrangeCaptions[8] = {"DCC Checksum Error", "Orange 1", "Orange 2", "Orange 3",
                                            "Orange 4",           "Orange 5", "Orange 6", "All Received Datagrams"};
constexpr const char* kRetentionCaptions[4] = {"62.5ms", "125ms", "250ms", "500ms"};

QString indexed(const char* name, int i) { return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i); }

QLabel* label(const QString& text, const QString& name, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    if (!name.isEmpty()) l->setObjectName(name);
    return l;
}

QRadioButton* option(QButtonGroup* group, int id, const QString& text, const QString& name, QWidget* parent) {
    auto* b = new QRadioButton(text, parent);
    b->setObjectName(name);
    group->addButton(b, id);
    return b;
}

// Two buttons under a frame's fields.
QHBoxLayout* buttonRow(QPushButton* read, QPushButton* write) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(read);
    row->addWidget(write);
    return row;
}

void checkSilently(QAbstractButton* b, bool on) {
    const QSignalBlocker block(b);
    b->setChecked(on);
}

void setLabelColour(QLabel* l, LabelColour c) {
    if (c == LabelColour::Unchanged) return;
    l->setStyleSheet(c == LabelColour::Red ? QStringLiteral("color: red;") : QString());
}

}  // namespace

GeneralPage::GeneralPage(PageHost& host, QWidget* parent) : QWidget(parent), m_host(host) {
    setObjectName("GeneralPage");
    auto* page = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    top->addWidget(label(tr("Firmware Version:"), "LabelGenVersion", this));
    m_versionString = label(tr("Unknown"), "LabelGenVersionString", this);
    m_versionString->setMinimumWidth(m_versionString->fontMetrics().horizontalAdvance("127.127.127.127") + 8);
    top->addWidget(m_versionString);
    QPushButton* version = button("CommandGenVersion", tr("Request Version"), this);
    top->addWidget(version);
    top->addStretch(1);
    QPushButton* erase = button("CommandGenEraseFlash", tr("Erase Flash"), this);
    top->addWidget(erase);
    page->addLayout(top);

    auto* frames = new QGridLayout;
    auto* first = new QVBoxLayout;
    first->addWidget(buildIdFrame());
    first->addWidget(buildHardwareFrame());
    frames->addLayout(first, 0, 0);
    frames->addWidget(buildDccFrame(), 0, 1);
    frames->addWidget(buildAddressingFrame(), 0, 2);
    frames->addWidget(buildLedFrame(), 1, 0, 1, 2);
    frames->addWidget(buildSerialFrame(), 1, 2);
    frames->setColumnStretch(0, 1);
    frames->setColumnStretch(1, 1);
    frames->setColumnStretch(2, 1);
    page->addLayout(frames);
    page->addStretch(1);

    bindTransaction(version, [](BoardSession& s) { readVersion(s); });
    // The erase asks twice; the questions come to this thread from the job.
    bindTransaction(erase, [](BoardSession& s) { eraseConfiguration(s); });
}

QPushButton* GeneralPage::button(const char* name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

void GeneralPage::bindTransaction(QPushButton* b, std::function<void(BoardSession&)> transaction) {
    connect(b, &QPushButton::clicked, this, [this, transaction] {
        if (!idle()) return;
        m_host.runBoardJob([transaction](BoardContext& board) {
            transaction(board.session);
            board.session.refreshes.add(Refresh::GeneralPage);
            board.session.refreshes.add(Refresh::AddressDisplays);
        });
    });
}

BoardContext& GeneralPage::board() { return m_host.board(); }

bool GeneralPage::idle() const { return !m_host.boardBusy(); }

// ------------------------------------------------------------------ frames

QGroupBox* GeneralPage::buildIdFrame() {
    auto* f = new QGroupBox(tr("ID String"), this);
    f->setObjectName(indexed("FrameGen", 0));
    auto* grid = new QGridLayout(f);
    grid->addWidget(label(tr("ID String"), "LabelGenIDString", f), 0, 0);
    m_idString = new QLineEdit(f);
    m_idString->setObjectName("TextGenIDString");
    m_idString->setMinimumWidth(m_idString->fontMetrics().horizontalAdvance(QStringLiteral("MMMMMMMMMMMM")));
    // The board holds twelve characters: more is refused as it is typed, not cut off at Write String.
    m_idString->setMaxLength(int(kIdStringMaxLength));
    m_idString->setToolTip(QStringLiteral("At most %1 characters, plain ASCII (what the board holds)").arg(kIdStringMaxLength));
    connect(m_idString, &QLineEdit::inputRejected, this, [this] {
        showFieldNotice(m_idString, QStringLiteral("ID String holds at most %1 characters: the rest was refused")
                                        .arg(kIdStringMaxLength));
    });
    grid->addWidget(m_idString, 0, 1);
    QPushButton* read = button("CommandGenIDRead", tr("Read String"), f);
    QPushButton* write = button("CommandGenIDWrite", tr("Write String"), f);
    grid->addLayout(buttonRow(read, write), 1, 0, 1, 2);
    grid->setRowStretch(2, 1);
    connect(m_idString, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (idle()) board().store.general.idString = toStoreText(text);
    });
    bindTransaction(read, [](BoardSession& s) { readIdString(s); });
    bindTransaction(write, [](BoardSession& s) { writeIdString(s); });
    return f;
}

QGroupBox* GeneralPage::buildDccFrame() {
    auto* f = new QGroupBox(tr("DCC"), this);
    f->setObjectName(indexed("FrameGen", 1));
    auto* grid = new QGridLayout(f);
    grid->addWidget(label(tr("Basic Decoder Addr"), "LabelGenDCCAddress", f), 0, 0);
    m_dccAddress = new NumberField("TextGenDCCAddress", "UpDownGenDCCAddress", f);
    grid->addWidget(m_dccAddress, 0, 1);
    m_dccOutput = label(QString(), "LabelGenDCCOutput", f);
    m_dccOutput->setMinimumWidth(m_dccOutput->fontMetrics().horizontalAdvance("Output 2044 .. OVFLOW"));
    grid->addWidget(m_dccOutput, 0, 2);
    grid->addWidget(label(tr("Extended Dec. Addr"), "LabelGenXDCCAddress", f), 1, 0);
    m_xdccAddress = new NumberField("TextGenXDCCAddress", "UpDownGenXDCCAddress", f);
    grid->addWidget(m_xdccAddress, 1, 1);
    m_xdccOutput = label(QString(), "LabelGenXDCCOutput", f);
    m_xdccOutput->setMinimumWidth(m_xdccOutput->fontMetrics().horizontalAdvance("Output 2046 .. OVERFLOW"));
    grid->addWidget(m_xdccOutput, 1, 2);

    grid->addWidget(label(tr("Packet Retention"), "LabelGenDCC_PRP", f), 2, 0);
    auto* rrow = new QHBoxLayout;
    m_packetRetention = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i)
        rrow->addWidget(option(m_packetRetention, i, QString::fromLatin1(kRetentionCaptions[i]),
                               indexed("OptGenDCC_PRP", i), f));
    rrow->addStretch(1);
    grid->addLayout(rrow, 3, 0, 1, 3);
    m_bpsi = new QCheckBox(tr("Basic Packet State Invert"), f);
    m_bpsi->setObjectName("ChkGenDCC_BPSI");
    m_allow0 = new QCheckBox(tr("Allow Address 0"), f);
    m_allow0->setObjectName("ChkGenDCCAllow0");
    grid->addWidget(m_bpsi, 4, 0, 1, 3);
    grid->addWidget(m_allow0, 5, 0, 1, 3);
    QPushButton* read = button("CommandGenDCCRead", tr("Read Settings"), f);
    QPushButton* write = button("CommandGenDCCWrite", tr("Write Settings"), f);
    grid->addLayout(buttonRow(read, write), 6, 0, 1, 3);
    grid->setRowStretch(7, 1);
    grid->setColumnStretch(2, 1);

    connect(m_dccAddress, &NumberField::committed, this, &GeneralPage::dccCommitted);
    connect(m_xdccAddress, &NumberField::committed, this, &GeneralPage::xdccCommitted);
    connect(m_allow0, &QCheckBox::clicked, this, &GeneralPage::allowAddress0Clicked);
    connect(m_packetRetention, &QButtonGroup::idClicked, this, [this](int id) {
        if (idle()) board().store.general.dccPacketRetention = static_cast<uint8_t>(id);
    });
    connect(m_bpsi, &QCheckBox::clicked, this, [this](bool on) {
        if (idle()) board().store.general.dccBasicPacketStateInvert = on ? 1 : 0;
    });
    bindTransaction(read, [](BoardSession& s) { readDccSettings(s); });
    bindTransaction(write, [](BoardSession& s) { writeDccSettings(s); });
    return f;
}

QGroupBox* GeneralPage::buildAddressingFrame() {
    auto* f = new QGroupBox(tr("Serial Addressing Options"), this);
    f->setObjectName(indexed("FrameGen", 2));
    auto* col = new QVBoxLayout(f);
    m_native = new QCheckBox(tr("Enable Native Tarvex Mode"), f);
    m_native->setObjectName("CheckGenTarvexNative");
    m_pellamFlex = new QCheckBox(tr("Enable Pellam Flex-Addresss"), f);
    m_pellamFlex->setObjectName("CheckGenPellamaddr");
    col->addWidget(m_native);
    auto* flexRow = new QHBoxLayout;
    flexRow->addWidget(m_pellamFlex);
    m_pellamStart = label(tr("Start"), indexed("LabelGenXA", 4), f);
    m_pellamAddress = new NumberField("TextGenPellamaddr", "UpDownGenPellamaddr", f);
    m_pellamAddress->setSteps(NumberField::Steps::Delegated);
    flexRow->addStretch(1);
    flexRow->addWidget(m_pellamStart);
    flexRow->addWidget(m_pellamAddress);
    col->addLayout(flexRow);

    col->addWidget(label(tr("eXt Group Mask"), indexed("LabelGenXA", 2), f));
    auto* mask = new QGridLayout;
    mask->setHorizontalSpacing(2);
    for (int m = 0; m < 16; ++m) {
        auto* number = label(QString::number(m), indexed("LabelGenXGM", m), f);
        number->setAlignment(Qt::AlignHCenter);
        mask->addWidget(number, 0, m, Qt::AlignHCenter);
        m_groupMask[m] = new QCheckBox(f);
        m_groupMask[m]->setObjectName(indexed("CheckGenXGM", m));
        mask->addWidget(m_groupMask[m], 1, m, Qt::AlignHCenter);
        connect(m_groupMask[m], &QCheckBox::clicked, this, [this, m](bool on) {
            if (!idle()) return;
            uint16_t& bits = board().store.general.extGroupMask;
            bits = static_cast<uint16_t>(on ? bits | (1u << m) : bits & ~(1u << m));
        });
    }
    col->addLayout(mask);
    auto* xrow = new QHBoxLayout;
    xrow->addWidget(label(tr("Module eXtended Address"), indexed("LabelGenXA", 1), f));
    m_moduleXaddr = new NumberField("TextGenXaddr", "UpDownGenXaddr", f);
    xrow->addWidget(m_moduleXaddr);
    xrow->addStretch(1);
    col->addLayout(xrow);
    QPushButton* read = button("CommandGenAddrRead", tr("Read Settings"), f);
    QPushButton* write = button("CommandGenAddrWrite", tr("Write Settings"), f);
    col->addLayout(buttonRow(read, write));
    col->addStretch(1);

    connect(m_pellamFlex, &QCheckBox::clicked, this, &GeneralPage::pellamFlexClicked);
    connect(m_native, &QCheckBox::clicked, this, &GeneralPage::nativeModeClicked);
    connect(m_pellamAddress, &NumberField::committed, this, &GeneralPage::pellamCommitted);
    connect(m_pellamAddress, &NumberField::stepped, this, &GeneralPage::pellamStepped);
    connect(m_moduleXaddr, &NumberField::committed, this, &GeneralPage::xaddrCommitted);
    // The read sets SuppressChangeEvents itself, so its boxes ask nothing.
    bindTransaction(read, [](BoardSession& s) { readAddressSettings(s); });
    bindTransaction(write, [](BoardSession& s) { writeAddressSettings(s); });
    return f;
}

QGroupBox* GeneralPage::buildLedFrame() {
    auto* f = new QGroupBox(tr("LED Control"), this);
    f->setObjectName(indexed("FrameGen", 3));
    auto* grid = new QGridLayout(f);
    // Green in the first two columns, orange in the last two, four boxes each.
    grid->addWidget(label(tr("Green LED"), "LabelLCGreen", f), 0, 0, 1, 2);
    grid->addWidget(label(tr("Orange LED"), "LabelLCOrange", f), 0, 2, 1, 2);
    for (int i = 0; i < 8; ++i) {
        m_green[i] = new QCheckBox(QString::fromLatin1(kGreenCaptions[i]), f);
        m_green[i]->setObjectName(indexed("CheckLCGreen", i));
        m_orange[i] = new QCheckBox(QString::fromLatin1(kOrangeCaptions[i]), f);
        m_orange[i]->setObjectName(indexed("CheckLCOrange", i));
        grid->addWidget(m_green[i], 1 + i % 4, i / 4);
        grid->addWidget(m_orange[i], 1 + i % 4, 2 + i / 4);
        connect(m_green[i], &QCheckBox::clicked, this, [this, i](bool on) { ledClicked(true, i, on); });
        connect(m_orange[i], &QCheckBox::clicked, this, [this, i](bool on) { ledClicked(false, i, on); });
    }
    // Tab through the green boxes, then the orange ones, as they stand.
    for (int i = 1; i < 8; ++i) QWidget::setTabOrder(m_green[i - 1], m_green[i]);
    QWidget::setTabOrder(m_green[7], m_orange[0]);
    for (int i = 1; i < 8; ++i) QWidget::setTabOrder(m_orange[i - 1], m_orange[i]);
    QPushButton* read = button("CommandLCRead", tr("Read Settings"), f);
    QPushButton* write = button("CommandLCWrite", tr("Write Settings"), f);
    grid->addLayout(buttonRow(read, write), 5, 0, 1, 4);
    grid->setRowStretch(6, 1);
    bindTransaction(read, [](BoardSession& s) { readLedConfig(s); });
    bindTransaction(write, [](BoardSession& s) { writeLedConfig(s); });
    return f;
}

QGroupBox* GeneralPage::buildHardwareFrame() {
    auto* f = new QGroupBox(tr("Hardware Config"), this);
    f->setObjectName(indexed("FrameGen", 4));
    auto* grid = new QGridLayout(f);
    // The heading is one line whose spacing lines up in a fixed-width font.
    m_hwcHeading = label(QString::fromStdString(hardwarePinHeading(1)), "LabelGenHWCPin", f);
    m_hwcHeading->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    grid->addWidget(m_hwcHeading, 0, 0, 1, 5);
    grid->addWidget(label(tr("Sink Driver"), "LabelGenHWCSink", f), 1, 0);
    grid->addWidget(label(tr("Source Driver"), "LabelGenHWCSource", f), 2, 0);
    for (int i = 0; i < 4; ++i) {
        m_sink[i] = new QCheckBox(f);
        m_sink[i]->setObjectName(indexed("ChkGenHWCSink", i));
        m_source[i] = new QCheckBox(f);
        m_source[i]->setObjectName(indexed("ChkGenHWCSource", i));
        grid->addWidget(m_sink[i], 1, i + 1, Qt::AlignHCenter);
        grid->addWidget(m_source[i], 2, i + 1, Qt::AlignHCenter);
        for (QCheckBox* box : {m_sink[i], m_source[i]}) {
            const uint8_t bit = box == m_sink[i] ? 1 : 2;
            connect(box, &QCheckBox::clicked, this, [this, i, bit](bool on) {
                if (!idle()) return;
                uint8_t& code = board().store.general.hardwareConfig[std::size_t(i)];
                code = static_cast<uint8_t>(on ? code | bit : code & ~bit);
                // The fitted drivers decide which pin configurations are offered.
                m_host.applyRefreshes({Refresh::PinConfigPage});
            });
        }
    }
    QPushButton* read = button("CommandGenHWCRead", tr("Read Config"), f);
    QPushButton* write = button("CommandGenHWCWrite", tr("Write Config"), f);
    grid->addLayout(buttonRow(read, write), 3, 0, 1, 5);
    grid->setRowStretch(4, 1);
    bindTransaction(read, [](BoardSession& s) {
        readHardwareConfig(s);
        s.refreshes.add(Refresh::PinConfigPage);
    });
    bindTransaction(write, [](BoardSession& s) { writeHardwareConfig(s); });
    return f;
}

QGroupBox* GeneralPage::buildSerialFrame() {
    auto* f = new QGroupBox(tr("Serial Port"), this);
    f->setObjectName(indexed("FrameGen", 5));
    auto* grid = new QGridLayout(f);
    m_serialEnable = new QCheckBox(tr("Enable"), f);
    m_serialEnable->setObjectName("CheckGenSerialEnable");
    grid->addWidget(m_serialEnable, 0, 0, 1, 2);
    grid->addWidget(label(tr("Baudrate"), "LabelGenBaud", f), 1, 0);
    m_baud = new QComboBox(f);
    m_baud->setObjectName("ComboGenBaud");
    for (const std::string& rate : kSerialBaudRates) m_baud->addItem(QString::fromStdString(rate));
    grid->addWidget(m_baud, 1, 1);

    auto addOptions = [&](int row, const QString& caption, QButtonGroup*& group, const char* name,
                          std::initializer_list<std::pair<int, const char*>> options) {
        grid->addWidget(label(caption, QString(), f), row, 0);
        auto* line = new QHBoxLayout;
        group = new QButtonGroup(this);
        for (const auto& [id, text] : options)
            line->addWidget(option(group, id, QString::fromLatin1(text), indexed(name, id), f));
        line->addStretch(1);
        grid->addLayout(line, row, 1);
    };
    addOptions(2, tr("Bits"), m_dataBits, "OptionGenSerialDatabits", {{0, "7"}, {1, "8"}});
    addOptions(3, tr("Parity"), m_parity, "OptionGenSerialParity", {{0, "No"}, {2, "Even"}, {3, "Odd"}});
    addOptions(4, tr("Stop"), m_stopBits, "OptionGenSerialStop", {{0, "1"}, {1, "2"}});
    QPushButton* read = button("CommandGenSerialRead", tr("Read Settings"), f);
    QPushButton* write = button("CommandGenSerialWrite", tr("Write Settings"), f);
    grid->addLayout(buttonRow(read, write), 5, 0, 1, 2);
    grid->setRowStretch(6, 1);

    connect(m_serialEnable, &QCheckBox::clicked, this, [this](bool on) {
        if (idle()) board().store.general.serialEnable = on ? 1 : 0;
    });
    connect(m_baud, &QComboBox::activated, this, [this](int i) {
        if (idle() && i >= 0) board().store.general.serialBaudRate = kSerialBaudRates[std::size_t(i)];
    });
    connect(m_dataBits, &QButtonGroup::idClicked, this, [this](int id) {
        if (idle()) board().store.general.serialDataBits = id == 1 ? 8 : 7;
    });
    connect(m_parity, &QButtonGroup::idClicked, this, [this](int id) {
        if (idle()) board().store.general.serialParity = static_cast<uint8_t>(id);
    });
    connect(m_stopBits, &QButtonGroup::idClicked, this, [this](int id) {
        if (idle()) board().store.general.serialStopBits = id == 1 ? 2 : 1;
    });
    bindTransaction(read, [](BoardSession& s) { readSerialSettings(s); });
    bindTransaction(write, [](BoardSession& s) { writeSerialSettings(s); });
    return f;
}

// ------------------------------------------------------------------ field rules

void GeneralPage::setDecoderRanges() {
    const int min = decoderAddressMin(board().store.general);
    m_dccAddress->setRange(min, kDccAddressMax);
    m_xdccAddress->setRange(min, kXdccAddressMax);
}

void GeneralPage::dccCommitted() {
    if (!idle()) return;
    GeneralSettings& g = board().store.general;
    g.dccAddress = std::to_string(m_dccAddress->value());
    limitDccAddress(g);
    m_dccAddress->setText(fromStoreText(g.dccAddress));
    m_host.applyRefreshes({Refresh::AddressDisplays});
}

void GeneralPage::xdccCommitted() {
    if (!idle()) return;
    GeneralSettings& g = board().store.general;
    g.xdccAddress = std::to_string(m_xdccAddress->value());
    limitXdccAddress(g);
    m_xdccAddress->setText(fromStoreText(g.xdccAddress));
    m_host.applyRefreshes({Refresh::AddressDisplays});
}

void GeneralPage::allowAddress0Clicked(bool ticked) {
    if (!idle()) return;
    GeneralSettings& g = board().store.general;
    g.dccAllowAddress0 = ticked ? 1 : 0;
    // The lower bound moves: both fields are checked again.
    setDecoderRanges();
    limitDccAddress(g);
    limitXdccAddress(g);
    m_dccAddress->setText(fromStoreText(g.dccAddress));
    m_xdccAddress->setText(fromStoreText(g.xdccAddress));
    m_host.applyRefreshes({Refresh::AddressDisplays});
}

void GeneralPage::pellamFlexClicked(bool ticked) {
    if (!idle()) return;
    ConfigurationStore& store = board().store;
    if (ticked && !store.suppressChangeEvents &&
        m_host.prompts().ask(msg::kPellamFlexWarning, PromptButtons::OkCancel, PromptIcon::Exclamation) !=
            PromptAnswer::Ok)
        ticked = false;
    store.general.pellamFlexAddressing = ticked ? 1 : 0;
    checkSilently(m_pellamFlex, ticked);
    showSerialAddressingVisibility();
    m_host.applyRefreshes({Refresh::AspectGrid, Refresh::AspectDetails, Refresh::AddressDisplays});
}

void GeneralPage::nativeModeClicked(bool ticked) {
    if (!idle()) return;
    board().store.general.nativeMode = ticked ? 1 : 0;
    showSerialAddressingVisibility();
    m_host.applyRefreshes({Refresh::AspectGrid, Refresh::AspectDetails, Refresh::AddressDisplays});
}

void GeneralPage::pellamCommitted(int value) {
    if (!idle()) return;
    ConfigurationStore& store = board().store;
    store.general.pellamAddress = static_cast<uint8_t>(pellamAddressFromField(value, store.numberingBase));
    m_pellamAddress->setValue(pellamField(store.general.pellamAddress, store.numberingBase));
    m_host.applyRefreshes({Refresh::AddressDisplays});
}

void GeneralPage::pellamStepped(int delta) {
    if (!idle()) return;
    ConfigurationStore& store = board().store;
    store.general.pellamAddress = static_cast<uint8_t>(pellamAddressStepped(store.general.pellamAddress, delta));
    m_pellamAddress->setValue(pellamField(store.general.pellamAddress, store.numberingBase));
    m_host.applyRefreshes({Refresh::AddressDisplays});
}

void GeneralPage::xaddrCommitted(int value) {
    if (!idle()) return;
    ConfigurationStore& store = board().store;
    store.general.moduleExtendedAddress =
        static_cast<uint8_t>(moduleExtendedAddressFromField(value, store.numberingBase));
    m_moduleXaddr->setValue(store.general.moduleExtendedAddress + store.numberingBase);
}

void GeneralPage::ledClicked(bool green, int box, bool ticked) {
    if (!idle()) return;
    GeneralSettings& g = board().store.general;
    uint8_t& functions = green ? g.greenLedFunctions : g.orangeLedFunctions;
    bool& shown = green ? m_greenDefault : m_orangeDefault;
    const LedFunctionBoxes after = ledFunctionBoxClicked({functions, shown}, box, ticked);
    functions = after.functions;
    shown = after.defaultShown;
    showLedRow(green);
}

void GeneralPage::showLedRow(bool green) {
    const uint8_t functions = green ? board().store.general.greenLedFunctions : board().store.general.orangeLedFunctions;
    QCheckBox** row = green ? m_green : m_orange;
    const bool shown = green ? m_greenDefault : m_orangeDefault;
    for (int i = 0; i < kLedFunctionBoxes; ++i) checkSilently(row[i], (functions >> i) & 1);
    QCheckBox* def = row[kLedDefaultBox];
    const QSignalBlocker block(def);
    def->setTristate(shown);
    def->setCheckState(shown ? Qt::PartiallyChecked : Qt::Unchecked);
}

void GeneralPage::showSerialAddressingVisibility() {
    const SerialAddressingVisibility v = serialAddressingVisibility(board().store.general);
    m_pellamAddress->setVisible(v.flexAddressFields);
    m_pellamStart->setVisible(v.flexAddressFields);
    m_native->setVisible(v.nativeModeBox);
    m_pellamFlex->setVisible(v.flexAddressingBox);
}

// ------------------------------------------------------------------ refresh

void GeneralPage::refresh() {
    const ConfigurationStore& store = board().store;
    const GeneralSettings& g = store.general;
    const int base = store.numberingBase;
    const QList<QWidget*> all = findChildren<QWidget*>();
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    blockers.reserve(std::size_t(all.size()));
    for (QWidget* w : all) blockers.push_back(std::make_unique<QSignalBlocker>(w));
    for (QButtonGroup* group : {m_packetRetention, m_dataBits, m_parity, m_stopBits})
        blockers.push_back(std::make_unique<QSignalBlocker>(group));

    m_versionString->setText(fromStoreText(g.firmwareVersion));
    if (m_idString->text() != fromStoreText(g.idString)) m_idString->setText(fromStoreText(g.idString));

    setDecoderRanges();
    m_dccAddress->setText(fromStoreText(g.dccAddress));
    m_xdccAddress->setText(fromStoreText(g.xdccAddress));
    if (QAbstractButton* b = m_packetRetention->button(g.dccPacketRetention & 3)) b->setChecked(true);
    m_bpsi->setChecked(g.dccBasicPacketStateInvert != 0);
    m_allow0->setChecked(g.dccAllowAddress0 != 0);

    m_pellamFlex->setChecked(g.pellamFlexAddressing != 0);
    m_native->setChecked(g.nativeMode != 0);
    // The spinner does not hold a value of its own; its arrows move the group.
    m_pellamAddress->setRange(base, base + kPellamFieldSpan);
    m_pellamAddress->setValue(pellamField(g.pellamAddress, base));
    showSerialAddressingVisibility();
    for (int m = 0; m < 16; ++m) m_groupMask[m]->setChecked((g.extGroupMask >> m) & 1);
    m_moduleXaddr->setRange(base, base + kModuleExtendedAddressMax);
    m_moduleXaddr->setValue(g.moduleExtendedAddress + base);

    for (bool green : {true, false}) {
        const uint8_t functions = green ? g.greenLedFunctions : g.orangeLedFunctions;
        bool& shown = green ? m_greenDefault : m_orangeDefault;
        if (functions != 0)
            shown = false;
        else if (m_ledRowsKnown)
            shown = true;
        showLedRow(green);
    }

    m_hwcHeading->setText(QString::fromStdString(hardwarePinHeading(base)));
    for (int i = 0; i < 4; ++i) {
        m_sink[i]->setChecked(g.hardwareConfig[std::size_t(i)] & 1);
        m_source[i]->setChecked(g.hardwareConfig[std::size_t(i)] & 2);
        const QString pins = QStringLiteral("Pins %1..%2").arg(i * 8 + base).arg(i * 8 + 7 + base);
        m_sink[i]->setToolTip(pins);
        m_source[i]->setToolTip(pins);
    }

    m_serialEnable->setChecked(g.serialEnable != 0);
    const int baud = m_baud->findText(QString::fromStdString(g.serialBaudRate));
    if (baud >= 0) m_baud->setCurrentIndex(baud);
    if (QAbstractButton* b = m_dataBits->button(g.serialDataBits == 8 ? 1 : 0)) b->setChecked(true);
    if (QAbstractButton* b = m_parity->button(g.serialParity == 2 || g.serialParity == 3 ? g.serialParity : 0))
        b->setChecked(true);
    if (QAbstractButton* b = m_stopBits->button(g.serialStopBits == 2 ? 1 : 0)) b->setChecked(true);

    blockers.clear();
    refreshAddressRanges();
}

void GeneralPage::refreshAddressRanges() {
    ConfigurationStore& store = board().store;
    const DccOutputRange dcc = showDccOutputRange(store);
    store.dccFirstOutput = dcc.dccFirstOutput;
    m_dccOutput->setText(fromStoreText(dcc.label.text));
    setLabelColour(m_dccOutput, dcc.label.colour);
    const XdccOutputRange xdcc = showXdccOutputRange(store);
    store.xdccFirstAddress = xdcc.xdccFirstAddress;
    m_xdccOutput->setText(fromStoreText(xdcc.label.text));
    setLabelColour(m_xdccOutput, xdcc.label.colour);
}

}  // namespace tarvex::ui
