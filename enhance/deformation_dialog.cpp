/*
 * Applies one of three picture deformations and provides the dialog that sets their parameters
 * against a live preview. The form works on its own copy of the request: each control writes its
 * value there and calls UpdatePreview, which runs ApplyDeformation on a fitted copy of the source
 * picture. Execute passes the edited request back only when the dialog is accepted.
 */
#include "enhance/deformation_dialog.h"

#include "enhance/dialog_support.h"
#include "enhance/image_effects.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace folivo::enhance {

namespace {

constexpr int kTrackMaximum = 256;

QSlider* TrackBar(QWidget* parent, const QString& name, int tickInterval, int value) {
    auto* bar = new QSlider(Qt::Horizontal, parent);
    bar->setObjectName(name);
    // The range has to be set before the value, because a slider clamps to the range in force:
    // with Qt's default maximum of 99, a value of 200 set first would become 99.
    bar->setRange(0, kTrackMaximum);
    bar->setTickInterval(tickInterval);
    bar->setTickPosition(QSlider::TicksBelow);
    bar->setValue(value);
    return bar;
}

} // namespace

QImage ApplyDeformation(const TDeformationRequest& request, const QImage& source,
                        const TProgressCallback& progress) {
    // QImage shares its pixels until one copy is written, so picture can serve as both input and
    // output of the effect while source keeps its content.
    QImage picture = source;
    switch (request.Effect) {
    case deSpray:
        Spray(picture, picture, request.SprayThreshold, progress);
        break;
    case deSand:
        Sand(picture, picture, request.SandThreshold, progress);
        break;
    // Every value other than deSpray and deSand is treated as Sinus, in line with the std::min in
    // the form's constructor.
    default:
        Sinus(picture, picture, request.VAmp, request.VDelta, request.HAmp, request.HDelta,
              request.VStart, request.HStart, progress);
        break;
    }
    return picture;
}

TDeformationForm::TDeformationForm(const TDeformationRequest& request, QWidget* owner)
    : TDialogForm(owner), m_request(request),
      m_preview(FitImage(request.Source, kPreviewSize, kPreviewSize, false, qRgb(0, 0, 0), true)) {
    setObjectName(QStringLiteral("TDeformationForm"));
    setWindowTitle(QStringLiteral("Deformation..."));
    auto* effects = new QGroupBox(QStringLiteral("Effect:"), this);
    effects->setObjectName(QStringLiteral("grpEffect"));
    auto* effectLayout = new QHBoxLayout(effects);
    auto* choice = new QButtonGroup(this);
    // Names, button ids and stacked pages share one index, which SelectEffect also stores as the
    // Effect value, so their order has to follow the effect constants.
    const char* names[] = {"Spray", "Sand", "Sinus"};
    for (int effect = 0; effect < 3; ++effect) {
        auto* button = new QRadioButton(QLatin1String(names[effect]), effects);
        button->setObjectName(QStringLiteral("rb%1").arg(QLatin1String(names[effect])));
        // An Effect above deSinus checks the Sinus button, but m_request.Effect itself stays as
        // given until a button is clicked.
        button->setChecked(effect == std::min<int>(m_request.Effect, deSinus));
        choice->addButton(button, effect);
        effectLayout->addWidget(button);
    }
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(ThresholdPage("Spray", &TDeformationRequest::SprayThreshold));
    m_pages->addWidget(ThresholdPage("Sand", &TDeformationRequest::SandThreshold));
    m_pages->addWidget(SinusPage());
    m_pages->setCurrentIndex(std::min<int>(m_request.Effect, deSinus));

    auto* left = new QVBoxLayout();
    left->addWidget(effects);
    left->addWidget(m_pages);
    auto* row = new QHBoxLayout();
    row->addLayout(left);
    m_imgPreview = AddPreviewBox(this, row);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    AddButtonRow(layout);
    connect(choice, &QButtonGroup::idClicked, this, &TDeformationForm::SelectEffect);
    // The bars received their values before their handlers were connected, so nothing has been
    // drawn yet. m_imgPreview must exist by this point.
    UpdatePreview();
    FinishForm();
}

// "Threshold:" with an edit and a track bar; the track bar's position is the threshold.
QWidget* TDeformationForm::ThresholdPage(const char* name, int TDeformationRequest::*field) {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("pnl%1").arg(QLatin1String(name)));
    auto* edit = new QLineEdit(QString::number(m_request.*field), page);
    edit->setObjectName(QStringLiteral("edt%1").arg(QLatin1String(name)));
    QSlider* bar =
        TrackBar(page, QStringLiteral("tb%1").arg(QLatin1String(name)), 10, m_request.*field);
    // Takes back the clamped position, so the request agrees with the bar: 300 is stored as 256.
    m_request.*field = bar->value();
    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("Threshold:"), page), 0, 0);
    grid->addWidget(edit, 0, 1);
    grid->addWidget(bar, 1, 0, 1, 2);
    connect(edit, &QLineEdit::textChanged, this, [this, edit, bar] {
        // Set while the bar's handler rewrites the edit, so that this text change is not sent back
        // to the bar.
        if (m_updating)
            return;
        // Text that yields no integer leaves the bar and the request as they were.
        if (const std::optional<int> value = EditInteger(edit, this))
            bar->setValue(*value); // the track bar holds it within range and redraws
    });
    // Typed values arrive here too: with the bar at 10, typing 300 moves it to 256, and this
    // handler stores 256, writes it into the edit and redraws.
    connect(bar, &QSlider::valueChanged, this, [this, edit, field](int position) {
        m_request.*field = position;
        m_updating = true;
        SetEditText(edit, QString::number(position));
        m_updating = false;
        UpdatePreview();
    });
    return page;
}

QWidget* TDeformationForm::SinusPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("pnlSinus"));
    auto* grid = new QGridLayout(page);
    // The name gives each bar its label and object name; the pointer to member tells which request
    // field it reads and writes.
    const std::pair<const char*, int TDeformationRequest::*> bars[] = {
        {"VAmp", &TDeformationRequest::VAmp},     {"HAmp", &TDeformationRequest::HAmp},
        {"VDelta", &TDeformationRequest::VDelta}, {"HDelta", &TDeformationRequest::HDelta},
        {"VStart", &TDeformationRequest::VStart}, {"HStart", &TDeformationRequest::HStart}};
    int row = 0;
    for (const auto& [name, field] : bars) {
        QSlider* bar =
            TrackBar(page, QStringLiteral("tb%1").arg(QLatin1String(name)), 20, m_request.*field);
        m_request.*field = bar->value();
        grid->addWidget(new QLabel(QStringLiteral("%1:").arg(QLatin1String(name)), page), row, 0);
        grid->addWidget(bar, row++, 1);
        // field is captured by value because the loop variable is gone by the time the bar moves.
        // With no edit beside the bar, m_updating is not needed.
        connect(bar, &QSlider::valueChanged, this, [this, field](int position) {
            m_request.*field = position;
            UpdatePreview();
        });
    }
    return page;
}

bool TDeformationForm::Execute(QWidget* owner, TDeformationRequest& request) {
    TDeformationForm form(request, owner);
    if (form.exec() != QDialog::Accepted)
        return false;
    // Replaces the whole request, including the parameters of effects that were not chosen; after
    // a cancel the caller's request is untouched.
    request = form.Request();
    return true;
}

void TDeformationForm::SelectEffect(int effect) {
    m_request.Effect = std::uint8_t(effect);
    m_pages->setCurrentIndex(effect);
    UpdatePreview();
}

void TDeformationForm::UpdatePreview() {
    // Starts from m_preview each time and not from the last result, so moving a bar back and forth
    // does not pile up deformations.
    m_previewResult = ApplyDeformation(m_request, m_preview);
    ShowPreview(m_imgPreview, m_previewResult);
}

} // namespace folivo::enhance
