/* RRC 8.6.0 messages of messages/ (unaligned PER), filled through the C
 * structures tessar-cli generates for rrc_8_6_0.asn. */
#include "codec_index.h"
#include "codec_interfaces.h"
#include "interop_messages.h"

/* Indices of g_rrcMsgs. Each row of g_rrcMessages names its message by one of them, and the
   designated initializers of g_rrcMsgs tie each index to its descriptor whatever order the entries
   are written in. */
enum { RRC_MSG_DL_CCCH, RRC_MSG_BCCH_DL_SCH };

/* rrc-system-information: SystemInformation carrying a SystemInformationBlockType3. */
static void fill_system_information(void *value)
{
    /* value is taken as the BCCH_DL_SCH_Message whose size the matching row of g_rrcMessages
       gives. Each CHOICE below is filled by writing its choice tag first and then only the member
       of u that the tag selects. */
    BCCH_DL_SCH_Message *m = value;
    m->message.choice = BCCH_DL_SCH_MESSAGETYPE_C1;
    BCCH_DL_SCH_MessageType_c1 *c1 = &m->message.u.c1;
    c1->choice = BCCH_DL_SCH_MESSAGETYPE_C1_SYSTEMINFORMATION;
    SystemInformation_criticalExtensions *ce = &c1->u.systemInformation.criticalExtensions;
    ce->choice = SYSTEMINFORMATION_CRITICALEXTENSIONS_SYSTEMINFORMATION_R8;
    SystemInformation_r8_IEs_sib_TypeAndInfo *list = &ce->u.systemInformation_r8.sib_TypeAndInfo;
    /* One SIB in the list: cnt says how many entries of item are used, and only item[0] is filled. */
    list->cnt = 1;
    list->item[0].choice = SYSTEMINFORMATION_R8_IES_SIB_TYPEANDINFO_CHOICE_SIB3;
    SystemInformationBlockType3 *sib3 = &list->item[0].u.sib3;

    SystemInformationBlockType3_cellReselectionInfoCommon *common = &sib3->cellReselectionInfoCommon;
    common->q_Hyst = SYSTEMINFORMATIONBLOCKTYPE3_CELLRESELECTIONINFOCOMMON_Q_HYST_DB4;
    /* The bit...Present flags mark which OPTIONAL members are carried; every flag set in this
       function is followed by the member it covers. */
    common->bitSpeedStateReselectionParsPresent = 1;
    MobilityStateParameters *mob = &common->speedStateReselectionPars.mobilityStateParameters;
    mob->t_Evaluation = MOBILITYSTATEPARAMETERS_T_EVALUATION_S60;
    mob->t_HystNormal = MOBILITYSTATEPARAMETERS_T_HYSTNORMAL_S120;
    mob->n_CellChangeMedium = 4;
    mob->n_CellChangeHigh = 8;
    common->speedStateReselectionPars.q_HystSF.sf_Medium =
        SYSTEMINFORMATIONBLOCKTYPE3_CELLRESELECTIONINFOCOMMON_SPEEDSTATERESELECTIONPARS_Q_HYSTSF_SF_MEDIUM_DB_2;
    common->speedStateReselectionPars.q_HystSF.sf_High =
        SYSTEMINFORMATIONBLOCKTYPE3_CELLRESELECTIONINFOCOMMON_SPEEDSTATERESELECTIONPARS_Q_HYSTSF_SF_HIGH_DB_4;

    SystemInformationBlockType3_cellReselectionServingFreqInfo *serving = &sib3->cellReselectionServingFreqInfo;
    serving->bitSNonIntraSearchPresent = 1;
    serving->s_NonIntraSearch = 10;
    serving->threshServingLow = 4;
    serving->cellReselectionPriority = 5;

    SystemInformationBlockType3_intraFreqCellReselectionInfo *intra = &sib3->intraFreqCellReselectionInfo;
    intra->q_RxLevMin = -64;
    intra->bitPMaxPresent = 1;
    intra->p_Max = 23;
    intra->bitSIntraSearchPresent = 1;
    intra->s_IntraSearch = 31;
    intra->bitAllowedMeasBandwidthPresent = 1;
    intra->allowedMeasBandwidth = ALLOWEDMEASBANDWIDTH_MBW50;
    /* presenceAntennaPort1 and neighCellConfig are set without any flag, and neighCellConfig keeps
       its BIT STRING in an integer. */
    intra->presenceAntennaPort1 = 1;
    intra->neighCellConfig = 1; /* the two bits 01 */
    intra->t_ReselectionEUTRA = 2;
    intra->bitTReselectionEutraSfPresent = 1;
    intra->t_ReselectionEUTRA_SF.sf_Medium = SPEEDSTATESCALEFACTORS_SF_MEDIUM_ODOT75;
    intra->t_ReselectionEUTRA_SF.sf_High = SPEEDSTATESCALEFACTORS_SF_HIGH_ODOT5;
}

/* rrc-rrc-connection-setup: SRB1 with an explicit AM RLC configuration and a
 * dedicated physical configuration. */
static void fill_rrc_connection_setup(void *value)
{
    /* value is the DL_CCCH_Message of the first row of g_rrcMessages. The path message, c1,
       rrcConnectionSetup, criticalExtensions, c1, rrcConnectionSetup_r8 sets a CHOICE tag at each
       level before radioResourceConfigDedicated is reached. */
    DL_CCCH_Message *m = value;
    m->message.choice = DL_CCCH_MESSAGETYPE_C1;
    m->message.u.c1.choice = DL_CCCH_MESSAGETYPE_C1_RRCCONNECTIONSETUP;
    RRCConnectionSetup *setup = &m->message.u.c1.u.rrcConnectionSetup;
    setup->rrc_TransactionIdentifier = 1;
    setup->criticalExtensions.choice = RRCCONNECTIONSETUP_CRITICALEXTENSIONS_C1;
    setup->criticalExtensions.u.c1.choice = RRCCONNECTIONSETUP_CRITICALEXTENSIONS_C1_RRCCONNECTIONSETUP_R8;
    RadioResourceConfigDedicated *rr =
        &setup->criticalExtensions.u.c1.u.rrcConnectionSetup_r8.radioResourceConfigDedicated;

    rr->bitSrbToAddModListPresent = 1;
    /* One SRB in the list, with srb_Identity 1; only item[0] is filled. */
    rr->srb_ToAddModList.cnt = 1;
    SRB_ToAddMod *srb = &rr->srb_ToAddModList.item[0];
    srb->srb_Identity = 1;
    srb->bitRlcConfigPresent = 1;
    /* rlc_Config is a two-level CHOICE. explicitValue selects the RLC_Config, whose own tag
       selects am, and the am fields below belong under both tags. */
    srb->rlc_Config.choice = SRB_TOADDMOD_RLC_CONFIG_EXPLICITVALUE;
    srb->rlc_Config.u.explicitValue.choice = RLC_CONFIG_AM;
    RLC_Config_am *am = &srb->rlc_Config.u.explicitValue.u.am;
    am->ul_AM_RLC.t_PollRetransmit = T_POLLRETRANSMIT_MS45;
    am->ul_AM_RLC.pollPDU = POLLPDU_PINFINITY;
    am->ul_AM_RLC.pollByte = POLLBYTE_KBINFINITY;
    am->ul_AM_RLC.maxRetxThreshold = UL_AM_RLC_MAXRETXTHRESHOLD_T4;
    am->dl_AM_RLC.t_Reordering = T_REORDERING_MS35;
    am->dl_AM_RLC.t_StatusProhibit = T_STATUSPROHIBIT_MS0;
    srb->bitLogicalChannelConfigPresent = 1;
    /* defaultValue alternatives carry no fields, so setting the tag is the whole value, both here
       for logicalChannelConfig and below for mac_MainConfig. */
    srb->logicalChannelConfig.choice = SRB_TOADDMOD_LOGICALCHANNELCONFIG_DEFAULTVALUE;

    rr->bitMacMainConfigPresent = 1;
    rr->mac_MainConfig.choice = RADIORESOURCECONFIGDEDICATED_MAC_MAINCONFIG_DEFAULTVALUE;

    rr->bitPhysicalConfigDedicatedPresent = 1;
    PhysicalConfigDedicated *phy = &rr->physicalConfigDedicated;
    phy->bitPucchConfigDedicatedPresent = 1;
    phy->pucch_ConfigDedicated.ackNackRepetition.choice = PUCCH_CONFIGDEDICATED_ACKNACKREPETITION_RELEASE;
    phy->bitCqiReportConfigPresent = 1;
    phy->cqi_ReportConfig.bitCqiReportModeAperiodicPresent = 1;
    phy->cqi_ReportConfig.cqi_ReportModeAperiodic = CQI_REPORTCONFIG_CQI_REPORTMODEAPERIODIC_RM30;
    phy->cqi_ReportConfig.nomPDSCH_RS_EPRE_Offset = 0;
    phy->bitAntennaInfoPresent = 1;
    phy->antennaInfo.choice = PHYSICALCONFIGDEDICATED_ANTENNAINFO_EXPLICITVALUE;
    phy->antennaInfo.u.explicitValue.transmissionMode = ANTENNAINFODEDICATED_TRANSMISSIONMODE_TM2;
    phy->antennaInfo.u.explicitValue.ue_TransmitAntennaSelection.choice =
        ANTENNAINFODEDICATED_UE_TRANSMITANTENNASELECTION_RELEASE;
    phy->bitSchedulingRequestConfigPresent = 1;
    /* The setup alternative, unlike release, carries fields, and all three are set after the tag. */
    phy->schedulingRequestConfig.choice = SCHEDULINGREQUESTCONFIG_SETUP;
    phy->schedulingRequestConfig.u.setup.sr_PUCCH_ResourceIndex = 1023;
    phy->schedulingRequestConfig.u.setup.sr_ConfigIndex = 155;
    phy->schedulingRequestConfig.u.setup.dsr_TransMax = SCHEDULINGREQUESTCONFIG_SETUP_DSR_TRANSMAX_N64;
}

/* Only desc is given, so in C every other member of each entry starts at zero. The descriptors
   come from the generated table g_rrc_8_6_0Descriptors by its index constants. */
static CodecMsgEntry g_rrcMsgs[] = {
    [RRC_MSG_DL_CCCH] = { .desc = &g_rrc_8_6_0Descriptors[CODEC_IDX_RRC_8_6_0_DL_CCCH_MESSAGE] },
    [RRC_MSG_BCCH_DL_SCH] = { .desc = &g_rrc_8_6_0Descriptors[CODEC_IDX_RRC_8_6_0_BCCH_DL_SCH_MESSAGE] },
};

/* Unaligned PER: the engine runs the message's routine directly. */
static const CodecProtocol g_rrcProtocol = {
    .protocolId = 13,
    .aligned = 0,
    .msgCount = sizeof g_rrcMsgs / sizeof g_rrcMsgs[0],
    .msgs = g_rrcMsgs,
};

/* Each row holds the message name, its index into g_rrcMsgs, the size of the C value its fill
   function writes, the fill function and NULL. The size must match the type the fill casts value
   to. */
static const InteropMessage g_rrcMessages[] = {
    { "rrc-rrc-connection-setup", RRC_MSG_DL_CCCH, sizeof(DL_CCCH_Message), fill_rrc_connection_setup, NULL },
    { "rrc-system-information", RRC_MSG_BCCH_DL_SCH, sizeof(BCCH_DL_SCH_Message), fill_system_information, NULL },
};

/* Ties the module file and the codec name "uper" (which goes with aligned = 0 in g_rrcProtocol) to
   the protocol and the rows. The row count is taken from the array, so adding a row keeps it
   right. */
const InteropSuite g_interopRrc = {
    "rrc_8_6_0.asn", "uper", &g_rrcProtocol, sizeof g_rrcMessages / sizeof g_rrcMessages[0], g_rrcMessages,
};
