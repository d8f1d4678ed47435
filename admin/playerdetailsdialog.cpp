/*
 * Edits one person in a working copy, oPlayer. execPlayer copies the person in, or clears the
 * fields for a new one, fills the group tree with the person's leaf groups checked, and runs the
 * dialog. OK writes names, notes, sizes, picture and group choices into oPlayer and accepts only
 * when all are valid. The units are fixed at construction from the metric preference, which
 * decides both the edits buildDetails makes and the conversions in fillFields and takeSizes.
 * Ticking a leaf group changes oPlayer's membership at once, with bFilling guarding it while the
 * tree is filled.
 */
#include "playerdetailsdialog.h"
#include "ui_playerdetailsdialog.h"

#include "dialogform.h"
#include "helpers.h"
#include "inputvalidators.h"
#include "picture.h"
#include "playergroup.h"
#include "playersdatabase.h"
#include "systempreferencies.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTreeWidgetItem>

#include <climits>

namespace {
// A size is kept as an int and shown converted into the other unit system; the
// conversion goes through float, so the bound keeps clear of its rounding.
constexpr double kLargestConverted = 2147483000.0;
// Exact by definition: 1 in is 2.54 cm.
constexpr double kCmPerInch = 2.54;
constexpr double kLbsPerKg = 2.204622622;

// Linear search of the person's group entries; null entries are skipped.
bool isMember(const Player& oPerson, uint32_t nGroupId)
{
    for (const TPlayerGroupItem* pItem : oPerson.lGroups)
        if (pItem && pItem->nGroupId == nGroupId)
            return true;
    return false;
}

// An empty text reads as 0 when bEmptyIsZero, else as "no value" (false, no message).
enum class Parse { Empty, Ok, Wrong };

// Decimal only: "12a", "-3" and values beyond int all give Wrong. nValue is left untouched unless
// the result is Ok, so an empty feet or inches field keeps the caller's 0.
Parse parseSize(const QString& qsText, qint64& nValue)
{
    if (qsText.isEmpty())
        return Parse::Empty;
    bool bOk = false;
    const int n = qsText.toInt(&bOk, 10);
    if (!bOk || n < 0)
        return Parse::Wrong;
    nValue = n;
    return Parse::Ok;
}
} // namespace

PlayerDetailsDialog::PlayerDetailsDialog(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::PlayerDetailsDialog)
{
    setUpDialogForm(this, *ui);
    oPlayer.resetDetails();
    // Read once: buildDetails and every conversion follow this value for the dialog's whole life.
    bMetric = SystemPreferencies::instance()->isMetric();
    buildDetails();

    auto* pPictureLayout = new QGridLayout();
    // The picture widget drives the form's upload and clear buttons itself.
    pPicture = new Picture(qMakePair(ui->pushButton_UploadPicture, ui->pushButton_ClearPicture), this);
    pPicture->keepAspect = true;
    pPictureLayout->addWidget(pPicture, 0, 0);
    pPictureLayout->setContentsMargins(0, 22, 0, 0);
    ui->groupBox_Picture->setLayout(pPictureLayout);
}

PlayerDetailsDialog::~PlayerDetailsDialog() = default;

void PlayerDetailsDialog::buildDetails()
{
    QWidget* pBox = ui->groupBox_details;
    const auto label = [pBox](const QString& qsText, int nMinWidth) {
        auto* pLabel = new QLabel(qsText, pBox);
        if (nMinWidth > 0)
            pLabel->setMinimumWidth(nMinWidth);
        return pLabel;
    };
    const auto edit = [pBox](const char* name) {
        auto* pEdit = new QLineEdit(pBox);
        pEdit->setObjectName(QLatin1String(name));
        return pEdit;
    };
    QLabel* pLabelSurname = label(tr("Last Name:"), 50);
    QLabel* pLabelName = label(tr("First Name:"), 100);
    QLabel* pLabelNotePersonal = label(tr("Personal Note:"), 50);
    QLabel* pLabelBirthDate = label(tr("Date of Birth:"), 50);
    QLabel* pLabelSport = label(tr("Sport:"), 50);
    QLabel* pLabelPosition = label(tr("Position:"), 50);
    QLabel* pLabelHeight = label(tr("Height:"), 50);
    QLabel* pLabelWeight = label(tr("Weight:"), 50);
    pSurname = edit("lineEdit_Surname");
    pName = edit("lineEdit_Name");
    pNotePersonal = edit("lineEdit_NotePersonal");
    pBirthDate = edit("lineEdit_BirthDate");
    pSport = edit("lineEdit_Sport");
    pPosition = edit("lineEdit_Position");
    pWeight = edit("lineEdit_Weight");

    auto* pHeightLayout = new QGridLayout();
    auto* pWeightLayout = new QGridLayout();
    QLabel* pLabelHeightUnit = nullptr;
    QLabel* pLabelWeightUnit = nullptr;
    // Metric uses one height edit. Imperial adds pHeightInches, which is created only in that
    // mode, so shared code checks it for null.
    if (bMetric) {
        pHeight = edit("lineEdit_Height");
        pLabelHeightUnit = label(tr("cm"), 0);
        pHeightLayout->addWidget(pHeight, 0, 0);
        pHeightLayout->addWidget(pLabelHeightUnit, 0, 1);
        pLabelWeightUnit = label(tr("kg"), 0);
    } else {
        pHeight = edit("lineEdit_HeightFeet");
        pLabelHeightUnit = label(tr("ft"), 0);
        pHeightInches = edit("lineEdit_HeightInches");
        QLabel* pLabelHeightInchesUnit = label(tr("in"), 0);
        pHeightLayout->addWidget(pHeight, 0, 0);
        pHeightLayout->addWidget(pLabelHeightUnit, 0, 1);
        pHeightLayout->addWidget(pHeightInches, 0, 2);
        pHeightLayout->addWidget(pLabelHeightInchesUnit, 0, 3);
        pLabelWeightUnit = label(tr("lbs"), 0);
    }
    pWeightLayout->addWidget(pWeight, 0, 0);
    pWeightLayout->addWidget(pLabelWeightUnit, 0, 1);

    auto* pFieldsLayout = new QGridLayout();
    pFieldsLayout->setContentsMargins(22, 22, 22, 22);
    const QList<QPair<QLabel*, QLineEdit*>> rows = {{pLabelSurname, pSurname},   {pLabelName, pName},
                                                   {pLabelNotePersonal, pNotePersonal},
                                                   {pLabelBirthDate, pBirthDate}, {pLabelSport, pSport},
                                                   {pLabelPosition, pPosition}};
    int nRow = 0;
    for (const auto& row : rows) {
        pFieldsLayout->addWidget(row.first, nRow, 0);
        pFieldsLayout->addWidget(row.second, nRow, 1);
        ++nRow;
    }
    pFieldsLayout->addWidget(pLabelHeight, nRow, 0);
    // The post-increment puts height at row 6 and weight at row 7, under the six text rows.
    pFieldsLayout->addLayout(pHeightLayout, nRow++, 1);
    pFieldsLayout->addWidget(pLabelWeight, nRow, 0);
    pFieldsLayout->addLayout(pWeightLayout, nRow, 1);

    auto* pDetailsLayout = new QGridLayout();
    pDetailsLayout->addLayout(pFieldsLayout, 0, 0);
    ui->groupBox_details->setLayout(pDetailsLayout);
    ui->groupBox_details->setMinimumWidth(200);
    ui->groupBox_details->setMinimumHeight(170);
}

void PlayerDetailsDialog::execPlayer(Player* pPerson)
{
    // Setting check states below fires itemChanged; bFilling makes that slot ignore those calls.
    bFilling = true;
    setWindowTitle(tr("Personal Info"));
    // A null person leaves oPlayer as it is and only clears the fields.
    if (!fillFields(pPerson))
        clearFields();
    fillGroupsTree();
    bFilling = false;
    exec();
}

bool PlayerDetailsDialog::fillFields(Player* pPerson)
{
    if (!pPerson)
        return false;
    // All edits go to oPlayer; the dialog does not write to *pPerson.
    oPlayer = *pPerson;
    pSurname->setText(pPerson->sSurname);
    pName->setText(pPerson->sName);
    pNotePersonal->setText(pPerson->sNote_Personal);
    pBirthDate->setText(pPerson->sBirthDate);
    pSport->setText(pPerson->sSport);
    pPosition->setText(pPerson->sPosition);
    ui->plainTextEdit_note->setPlainText(pPerson->sNote);
    // Stored picture names are relative to the players folder, so "photo.jpg" opens that folder's
    // photo.jpg.
    if (!pPerson->pictureFileName().isEmpty())
        pPicture->setFileName(PlayersDatabase::instance()->playersFolder() + QStringLiteral("/")
                              + pPerson->pictureFileName());
    if (bMetric) {
        pWeight->setText(QString::number(pPerson->weightKg()));
        pHeight->setText(QString::number(pPerson->heightCm()));
    } else {
        pWeight->setText(QString::number(pPerson->weightLbs()));
        pHeight->setText(QString::number(pPerson->heightFeet()));
        pHeightInches->setText(QString::number(pPerson->heightInches()));
    }
    // The texts as first shown. takeSizes compares against them to tell edited sizes from
    // untouched ones.
    sFilledHeight = pHeight->text();
    sFilledHeightInches = pHeightInches ? pHeightInches->text() : QString();
    sFilledWeight = pWeight->text();
    return true;
}

void PlayerDetailsDialog::clearFields()
{
    for (QLineEdit* pEdit : {pSurname, pName, pNotePersonal, pBirthDate, pSport, pPosition, pHeight, pHeightInches, pWeight})
        if (pEdit)
            pEdit->clear();
    ui->plainTextEdit_note->clear();
    sFilledHeight.clear();
    sFilledHeightInches.clear();
    sFilledWeight.clear();
    // Names then accept blanks, letters, digits, "_" and "-", and sizes accept digits only.
    setNameValidator(pName);
    setNameValidator(pSurname);
    setNameValidator(pSport);
    setNameValidator(pPosition);
    setDigitsValidator(pWeight);
    setDigitsValidator(pHeight);
    setDigitsValidator(pHeightInches);
}

bool PlayerDetailsDialog::fillGroupsTree()
{
    QTreeWidget* pTree = ui->treeWidget_Groups;
    pTree->clear();
    // Column 1 holds each group's id, hidden; on_treeWidget_Groups_itemChanged reads it back.
    pTree->setColumnCount(2);
    pTree->hideColumn(1);
    pTree->setHeaderLabels({tr("Group")});
    PlayersDatabase* pDatabase = PlayersDatabase::instance();
    const PlayerGroup* pRoot = pDatabase->rootGroup();
    if (!pRoot)
        return false;
    // With no groups, nothing is checked or expanded.
    if (oPlayer.lGroups.isEmpty()) {
        addGroupItems(pTree->invisibleRootItem(), pRoot, nullptr, nullptr);
        return true;
    }
    // Collects every ancestor of each group the person belongs to, without duplicates, so the tree
    // opens down to each checked group. Ids whose ancestry the database cannot give are skipped.
    QList<uint32_t> lExpand;
    for (const TPlayerGroupItem* pItem : qAsConst(oPlayer.lGroups)) {
        QList<uint32_t> lAncestors;
        if (!pItem || !pDatabase->groupAncestorIds(pItem->nGroupId, lAncestors))
            continue;
        for (uint32_t nId : qAsConst(lAncestors))
            if (!lExpand.contains(nId))
                lExpand.append(nId);
    }
    addGroupItems(pTree->invisibleRootItem(), pRoot, &oPlayer, &lExpand);
    return true;
}

void PlayerDetailsDialog::addGroupItems(QTreeWidgetItem* pParent, const PlayerGroup* pGroup, const Player* pMember,
                                        const QList<uint32_t>* pExpandIds)
{
    for (const PlayerGroup* pChild : pGroup->pChildren) {
        auto* pItem = new QTreeWidgetItem(pParent);
        pItem->setText(0, pChild->sName);
        pItem->setText(1, QString::number(pChild->nID));
        // Only leaf groups are checkable; a group with children is a container and recurses
        // instead.
        if (pChild->pChildren.isEmpty()) {
            pItem->setFlags(pItem->flags() | Qt::ItemIsUserCheckable);
            pItem->setCheckState(0, pMember && isMember(*pMember, pChild->nID) ? Qt::Checked : Qt::Unchecked);
        } else {
            addGroupItems(pItem, pChild, pMember, pExpandIds);
        }
        if (pExpandIds && pExpandIds->contains(pChild->nID))
            pItem->setExpanded(true);
    }
}

void PlayerDetailsDialog::on_treeWidget_Groups_itemChanged(QTreeWidgetItem* item, int column)
{
    // itemChanged also fires for text changes and in column 1. Only check changes in column 0,
    // made outside filling, count.
    if (bFilling || column != 0 || !item)
        return;
    const uint32_t nId = item->text(1).toUInt();
    // toUInt gives 0 for a missing or non-numeric id, so such items are ignored.
    if (nId == 0)
        return;
    oPlayer.setGroupMembership(nId, item->checkState(0) == Qt::Checked);
}

void PlayerDetailsDialog::on_treeWidget_Groups_itemClicked(QTreeWidgetItem* item, int)
{
    // A single click opens a group's children, in addition to the tree's own expander.
    if (item)
        item->setExpanded(true);
}

void PlayerDetailsDialog::warn(const QString& qsText)
{
    QMessageBox::critical(this, tr("Player"), qsText, QMessageBox::Ok);
}

bool PlayerDetailsDialog::takeSizes()
{
    // Only edited fields reach the setters: a size shown converted and truncated
    // would otherwise be written back and drift with every OK.
    qint64 nValue = 0;
    const bool bWeightEdited = pWeight->text() != sFilledWeight;
    if (bWeightEdited) {
        const Parse eWeight = parseSize(pWeight->text(), nValue);
        // Kilograms are also shown as pounds, so the bound applies after conversion: about 974
        // million kg or more is refused. An empty field passes and leaves the weight unchanged.
        if (eWeight == Parse::Wrong || (bMetric && nValue * kLbsPerKg >= kLargestConverted)) {
            warn(tr("Wrong Parameter Weight"));
            return false;
        }
        if (eWeight == Parse::Ok) {
            if (bMetric)
                oPlayer.setWeightKg(int(nValue));
            else
                oPlayer.setWeightLbs(int(nValue));
        }
    }

    if (bMetric) {
        // An empty field leaves the height unchanged.
        if (pHeight->text() != sFilledHeight) {
            const Parse eHeight = parseSize(pHeight->text(), nValue);
            if (eHeight == Parse::Wrong) {
                warn(tr("Wrong Parameter Height"));
                return false;
            }
            if (eHeight == Parse::Ok)
                oPlayer.setHeightCm(int(nValue));
        }
        return true;
    }

    // Feet and inches are taken together when either of them changed. For example, 5 and 11 pass
    // the bound as 71 in, 180.34 cm, far below the limit. An empty field counts as 0.
    if (pHeight->text() == sFilledHeight && pHeightInches->text() == sFilledHeightInches)
        return true;
    qint64 nFeet = 0;
    qint64 nInches = 0;
    if (parseSize(pHeight->text(), nFeet) == Parse::Wrong || nFeet * 12 * kCmPerInch >= kLargestConverted) {
        warn(tr("Wrong Parameter Feet (Height)"));
        return false;
    }
    // The inches bound uses the total, so feet that pass alone can still fail together with large
    // inches.
    if (parseSize(pHeightInches->text(), nInches) == Parse::Wrong
        || (nFeet * 12 + nInches) * kCmPerInch >= kLargestConverted) {
        warn(tr("Wrong Parameter Inches (Height)"));
        return false;
    }
    oPlayer.setHeightFeetInches(int(nFeet), int(nInches));
    return true;
}

void PlayerDetailsDialog::on_pushButton_OK_clicked()
{
    // The first name is taken as typed, untrimmed and with no required check.
    oPlayer.setName(pName->text());
    // Blanks around the surname are never part of it (it names the person's file).
    if (!oPlayer.setSurname(pSurname->text().trimmed())) {
        warn(tr("Parameter Surname is required"));
        return;
    }
    oPlayer.sSport = pSport->text();
    oPlayer.sPosition = pPosition->text();
    oPlayer.sBirthDate = pBirthDate->text();
    // An empty field keeps the previous personal note.
    oPlayer.setNotePersonal(pNotePersonal->text());
    // A wrong size keeps the dialog open. Fields already taken stay in oPlayer and are taken again
    // on the next OK.
    if (!takeSizes())
        return;
    oPlayer.setNote(ui->plainTextEdit_note->toPlainText());
    // An untouched picture keeps the person's stored one. A new choice is recorded as its source
    // path, and a cleared one as no picture.
    if (pPicture->isChanged()) {
        if (pPicture->hasPicture())
            oPlayer.sPictureSource = pPicture->fileName();
        else
            oPlayer.setPictureNone();
    }
    // Answering No keeps the dialog open so a group can still be ticked.
    if (oPlayer.lGroups.isEmpty()
        && QMessageBox::question(this, tr("Edit Player"),
                                 tr("Player has no associated group, will be stored in \"Not Assigned\". Do you "
                                    "really want to save this player without associated group?"),
                                 QMessageBox::Yes | QMessageBox::No)
            != QMessageBox::Yes)
        return;
    accept();
}

void PlayerDetailsDialog::on_pushButton_Cancel_clicked()
{
    reject();
}
