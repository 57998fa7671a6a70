/* The grammar of the SDF reader: OVI SDF 2.1 and 3.0 and IEEE 1497 SDF 4.0, in the subset
   this system annotates, as an LALR(1) parser without error recovery: the first syntax
   error ends the file. The actions call the reader (CSSdfReader.h), which holds the state
   of the file being read.

   The header entries are optional, each at most once and in their order. Since every entry
   and every cell starts with '(', the rules below take the '(' first and let the keyword
   choose: each header stage is either its own entry, followed by the next stage's '(', or
   one of the later stages. Cells are a left-recursive list, so that a file of any number
   of cells keeps the stack small; only nested parentheses of a condition deepen it. */

%code requires {
#include <string>

#include "Sdf/CSSdfReader.h"

class CSSdfExpr;
class CSSdfInstPath;
class CSSdfPortPath;
class CSSdfRvalueList;

// The values and the RETAIN list of an IOPATH, both interned.
struct SdfRetainValues {
    const CSSdfRvalueList *retain;
    const CSSdfRvalueList *delays;
};
}

%code {
#include <iostream>
#include <string>
#include <vector>

#include "Sdf/CSSdfData.h"
#include "Sdf/CSSdfExpr.h"
#include "Sdf/CSSdfInstPath.h"
#include "Sdf/CSSdfLexer.h"
#include "Sdf/CSSdfPortPath.h"
#include "Sdf/CSSdfTimingEntries.h"
#include "Sdf/CSSdfTokens.h"

/* The stack holds 200 entries and never grows: a deeper nesting ends the parse with
   "parser stack overflow". */
#define YYINITDEPTH 200
#define YYMAXDEPTH 200

static int SdfYYlex(SDFYYSTYPE *value, CSSdfReader &reader);
static void SdfYYerror(CSSdfReader &reader, const char *message);

// An object of a value that an interning table took is the table's.
template <class T>
static void DeleteUnlessInterned(T *object)
{
    if (object && !object->IsHashed())
        delete object;
}

static CSSdfTimingSpec *MakeCheck(CSSdfReader &reader, CSSdfCheckType type, CSSdfPortPath *port1,
                                  CSSdfPortPath *port2, float value)
{
    return new CSSdfTimingCheck(reader.GetData(), type, port1, port2, CSSdfValue(value));
}

static CSSdfTimingSpec *MakeCheck2(CSSdfReader &reader, CSSdfCheckType type, CSSdfPortPath *port1,
                                   CSSdfPortPath *port2, float value1, float value2)
{
    return new CSSdfTimingCheck2(reader.GetData(), type, port1, port2, CSSdfValue(value1),
                                 CSSdfValue(value2));
}

static CSSdfPortPath *MakePort(std::string *name)
{
    auto *port = new CSSdfPortPath(CSSdfReader::Intern(*name));
    delete name;
    return port;
}

static CSSdfPortPath *MakeBitPort(std::string *name, int index)
{
    auto *port = new CSSdfPortPathBit(CSSdfReader::Intern(*name), index);
    delete name;
    return port;
}

static CSSdfPortPath *MakeRangePort(std::string *name, int left, int right)
{
    auto *port = new CSSdfPortPathRange(CSSdfReader::Intern(*name), left, right);
    delete name;
    return port;
}

static CSSdfInstPath *AddComponent(CSSdfInstPath *path, std::string *name)
{
    path->Add(CSSdfReader::Intern(*name));
    delete name;
    return path;
}

static SdfTriple Triple(unsigned char present, float min, float typ, float max)
{
    return SdfTriple{{min, typ, max}, present};
}
}

%define api.prefix {SdfYY}
%define api.pure full
%define parse.error custom
%parse-param {CSSdfReader &reader}
%lex-param {CSSdfReader &reader}

%union {
    int integer;
    float real;
    std::string *text;
    CSSdfPortPath *port;
    CSSdfExpr *expr;
    CSSdfInstPath *path;
    CSSdfRvalueList *list;
    SdfTriple triple;
    SdfRetainValues retain;
}

/* Token numbers are fixed: the mnemonic table and the scanner use them (CSSdfTokens.h). */
%token SDFDELAYFILE 257 SDFSDFVERSION 258 SDFDESIGN 259 SDFDATE 260 SDFVENDOR 261
%token SDFPROGRAM 262 SDFVERSION 263 SDFDIVIDER 264 SDFVOLTAGE 265 SDFTEMPERATURE 266
%token SDFPROCESS 267 SDFTIMESCALE 268 SDFCELL 269 SDFCELLTYPE 270 SDFINSTANCE 271
%token SDFCORRELATION 272 SDFDELAY 273 SDFTIMINGCHECK 274 SDFPATHPULSE 275
%token SDFGLOBALPATHPULSE 276 SDFPATHPULSEPERCENT 277 SDFABSOLUTE 278 SDFINCREMENT 279
%token SDFIOPATH 280 SDFRETAIN 281 SDFCOND 282 SDFCONDELSE 283 SDFPORT 284
%token SDFINTERCONNECT 285 SDFDEVICE 286 SDFSETUP 287 SDFHOLD 288 SDFSETUPHOLD 289
%token SDFRECOVERY 290 SDFREMOVAL 291 SDFRECREM 292 SDFSKEW 293 SDFBIDIRECTSKEW 294
%token SDFWIDTH 295 SDFPERIOD 296 SDFNOCHANGE 297 SDFPATHCONSTRAINT 298 SDFSUM 299
%token SDFDIFF 300 SDFSKEWCONSTRAINT 301
%token SDFLASTKEYWORD 302
%token <integer> SDFEDGE_IDENTIFIER 303 SDFBITVALUE 304
%token SDFHCHAR 305
%token <integer> SDFINTEGER 306
%token <text> SDFQSTRING 307
%token <real> SDFREAL 308
%token <text> SDFIDENTIFIER 309
%token SDFCASEEQUAL 310 SDFCASENEQUAL 311 SDFEQUAL 312 SDFNEQUAL 313 SDFLSHIFT 314
%token SDFRSHIFT 315 SDFAND 316 SDFOR 317 SDFLEQ 318 SDFGEQ 319 SDFBITNAND 320
%token SDFBITNOR 321 SDFBITXNOR 322
%token '(' ')' '*' '.' '/' '[' ']' ':' '{' '}' ',' '?' '!' '~' '+' '-' '&' '|' '^' '%'
%token '<' '>'

%type <text> qstring_opt
%type <port> port port_path port_spec port_tchk port_instance scalar_port
%type <expr> conditional_port_expr cpe_term simple_expression concat_expression
%type <expr> timing_check_condition scalar_constant
%type <path> instance instance_path instance_path2
%type <list> rvalue_list
%type <real> rvalue value value_opt rvalue_opt pnumber rnumber
%type <integer> dnumber dnumber01 unary_operator binary_operator inversion_operator
%type <integer> equality_operator
%type <triple> triple rtriple voltage_value
%type <retain> retain_rvalue_spec

%destructor { delete $$; } <text>
%destructor { DeleteUnlessInterned($$); } <port> <expr> <path> <list>

%right '?' ':'

%start delay_file

%%

delay_file
    : '(' SDFDELAYFILE sdf_version '(' header_design more_cells ')'
    ;

sdf_version
    : '(' SDFSDFVERSION SDFQSTRING ')'
        {
            const int supported = reader.CheckVersion(*$3);
            delete $3;
            if (!supported)
                YYABORT;
        }
    ;

/* The header stages: each entry, then the next stage after its '('. */
header_design
    : SDFDESIGN SDFQSTRING ')' '(' header_date      { reader.GetData()->m_design = *$2; delete $2; }
    | header_date
    ;

header_date
    : SDFDATE SDFQSTRING ')' '(' header_vendor      { reader.GetData()->m_date = *$2; delete $2; }
    | header_vendor
    ;

header_vendor
    : SDFVENDOR SDFQSTRING ')' '(' header_program   { reader.GetData()->m_vendor = *$2; delete $2; }
    | header_program
    ;

header_program
    : SDFPROGRAM SDFQSTRING ')' '(' header_version  { reader.GetData()->m_program = *$2; delete $2; }
    | header_version
    ;

header_version
    : SDFVERSION SDFQSTRING ')' '(' header_divider  { reader.GetData()->m_version = *$2; delete $2; }
    | header_divider
    ;

header_divider
    : SDFDIVIDER div_char ')' '(' header_voltage
    | header_voltage
    ;

div_char
    : '.'                                           { reader.GetData()->m_divider = '.'; }
    | '/'                                           { reader.GetData()->m_divider = '/'; }
    ;

header_voltage
    : SDFVOLTAGE voltage_value ')'
        { reader.GetData()->m_voltage = reader.HeaderValue($2); }
      '(' header_process
    | header_process
    ;

header_process
    : SDFPROCESS SDFQSTRING ')' '(' header_temperature { reader.GetData()->m_process = *$2; delete $2; }
    | header_temperature
    ;

header_temperature
    : SDFTEMPERATURE voltage_value ')'
        { reader.GetData()->m_temperature = reader.HeaderValue($2); }
      '(' header_timescale
    | header_timescale
    ;

/* The time scale applies to every value after it, so it is set as soon as it is read. */
header_timescale
    : SDFTIMESCALE rnumber SDFIDENTIFIER ')'
        {
            reader.TimeScale($2, *$3);
            delete $3;
            $3 = nullptr; // still on the stack until the rule ends
        }
      '(' cell ')'
    | cell ')'
    ;

voltage_value
    : rtriple                                       { $$ = $1; }
    | rnumber                                       { $$ = Triple(7, $1, $1, $1); }
    ;

more_cells
    : %empty
    | more_cells '(' cell ')'
    ;

cell
    : SDFCELL celltype sdf_instance_path cell_ending { reader.EndCell(); }
    ;

celltype
    : '(' SDFCELLTYPE SDFQSTRING ')'                { reader.BeginCell(*$3); delete $3; }
    ;

sdf_instance_path
    : '(' SDFINSTANCE '*' ')'                       { reader.SetCellPath(new CSSdfInstPath(1)); }
    | instance                                      { reader.SetCellPath($1); }
    | sdf_instance_path instance                    { reader.AddCellPath($2); }
    ;

instance
    : '(' SDFINSTANCE instance_path ')'             { $$ = $3; }
    ;

instance_path
    : instance_path2                                { $$ = $1; }
    | %empty                                        { $$ = new CSSdfInstPath(0); }
    ;

instance_path2
    : SDFIDENTIFIER                                 { $$ = AddComponent(new CSSdfInstPath(0), $1); }
    | instance_path2 SDFHCHAR SDFIDENTIFIER         { $$ = AddComponent($1, $3); }
    ;

cell_ending
    : correlation timing_spec_list
    | timing_spec_list
    | %empty
    ;

correlation
    : '(' SDFCORRELATION SDFQSTRING corr_factor ')'
        {
            delete $3;
            reader.Report("CORRELATION not supported(obsolete in V3.0 of SDF)");
        }
    ;

corr_factor
    : pnumber
    | pnumber pnumber pnumber
    | %empty
    ;

timing_spec_list
    : timing_spec
    | timing_spec_list timing_spec
    ;

timing_spec
    : del_spec
    | tc_spec
    ;

del_spec
    : '(' SDFDELAY deltype_list ')'
    ;

deltype_list
    : deltype
    | deltype_list deltype
    ;

deltype
    : '(' SDFABSOLUTE { reader.SetIncrement(0); } del_def_list ')'
    | '(' SDFINCREMENT { reader.SetIncrement(1); } del_def_list ')'
    | '(' SDFPATHPULSE input_output_path_opt value value_opt ')'
        { reader.Report("PATHPULSE not supported"); }
    | '(' SDFGLOBALPATHPULSE input_output_path_opt value value_opt ')'
        { reader.Report("GLOBALPATHPULSE not supported"); }
    | '(' SDFPATHPULSEPERCENT input_output_path_opt value value_opt ')'
        { reader.Report("PATHPULSEPERCENT not supported"); }
    ;

input_output_path_opt
    : port_path port_path                           { delete $1; delete $2; }
    | %empty
    ;

del_def_list
    : del_def
    | del_def_list del_def
    ;

del_def
    : '(' SDFIOPATH port_spec port_path retain_rvalue_spec ')'
        {
            auto *path = new CSSdfIoPath(reader.GetData(), $3, $4, $5.delays,
                                         reader.GetIncrement());
            path->SetRetainList($5.retain);
            reader.AddTimingSpec(path);
        }
    | '(' SDFCOND qstring_opt conditional_port_expr
          '(' SDFIOPATH port_spec port_path retain_rvalue_spec ')' ')'
        {
            if ($3 && reader.GetVersionIndex() == 0)
                reader.Report("String not allowed after COND");
            delete $3;
            auto *path = new CSSdfIoPathCond(reader.GetData(), $4, $7, $8, $9.delays,
                                             reader.GetIncrement());
            path->SetRetainList($9.retain);
            reader.AddTimingSpec(path);
        }
    | '(' SDFCONDELSE '(' SDFIOPATH port_spec port_path retain_rvalue_spec ')' ')'
        {
            if (reader.GetVersionIndex() == 0)
                reader.Report("Keyword CONDELSE not allowed in SDF 2.1");
            auto *path = new CSSdfIoPathCond(reader.GetData(), nullptr, $5, $6, $7.delays,
                                             reader.GetIncrement());
            path->SetRetainList($7.retain);
            reader.AddTimingSpec(path);
        }
    | '(' SDFPORT port_path rvalue_list ')'
        {
            reader.AddTimingSpec(new CSSdfDelayPort(reader.GetData(), $3,
                                                    reader.FinishRvalueList($4),
                                                    reader.GetIncrement()));
        }
    | '(' SDFINTERCONNECT port_instance port_instance rvalue_list ')'
        {
            reader.AddTimingSpec(new CSSdfInterconnect(reader.GetData(), $3, $4,
                                                       reader.FinishRvalueList($5),
                                                       reader.GetIncrement()));
        }
    | '(' SDFDEVICE port_instance rvalue_list ')'
        {
            reader.AddTimingSpec(new CSSdfDevice(reader.GetData(), $3,
                                                 reader.FinishRvalueList($4),
                                                 reader.GetIncrement()));
        }
    | '(' SDFDEVICE rvalue_list ')'
        {
            reader.AddTimingSpec(new CSSdfDevice(reader.GetData(), nullptr,
                                                 reader.FinishRvalueList($3),
                                                 reader.GetIncrement()));
        }
    ;

qstring_opt
    : SDFQSTRING                                    { $$ = $1; }
    | %empty                                        { $$ = nullptr; }
    ;

retain_rvalue_spec
    : '(' SDFRETAIN rvalue_list ')' rvalue_list
        {
            $$.retain = reader.FinishRetainList($3);
            $$.delays = reader.FinishRvalueList($5);
        }
    | rvalue_list
        {
            $$.retain = nullptr;
            $$.delays = reader.FinishRvalueList($1);
        }
    ;

tc_spec
    : '(' SDFTIMINGCHECK tc_def_list ')'
    ;

tc_def_list
    : tc_def
    | tc_def_list tc_def
    ;

tc_def
    : tchk_def
    | cns_def
    ;

tchk_def
    : '(' SDFSETUP port_tchk port_tchk rvalue ')'
        { reader.AddTimingSpec(MakeCheck(reader, CSSdfCheck_Setup, $3, $4, $5)); }
    | '(' SDFHOLD port_tchk port_tchk rvalue ')'
        { reader.AddTimingSpec(MakeCheck(reader, CSSdfCheck_Hold, $3, $4, $5)); }
    | '(' SDFSETUPHOLD port_tchk port_tchk rvalue rvalue ')'
        { reader.AddTimingSpec(MakeCheck2(reader, CSSdfCheck_SetupHold, $3, $4, $5, $6)); }
    | '(' SDFRECOVERY port_tchk port_tchk rvalue ')'
        { reader.AddTimingSpec(MakeCheck(reader, CSSdfCheck_Recovery, $3, $4, $5)); }
    | '(' SDFREMOVAL port_tchk port_tchk rvalue ')'
        {
            if (reader.GetVersionIndex() < 1)
                reader.Report("REMOVAL not allowed in SDF Version less than 3.0");
            reader.AddTimingSpec(MakeCheck(reader, CSSdfCheck_Removal, $3, $4, $5));
        }
    | '(' SDFRECREM port_tchk port_tchk rvalue rvalue ')'
        {
            if (reader.GetVersionIndex() < 1)
                reader.Report("RECREM not allowed in SDF Version less than 3.0");
            reader.AddTimingSpec(MakeCheck2(reader, CSSdfCheck_RecRem, $3, $4, $5, $6));
        }
    | '(' SDFSKEW port_tchk port_tchk rvalue ')'
        { reader.AddTimingSpec(MakeCheck(reader, CSSdfCheck_Skew, $3, $4, $5)); }
    | '(' SDFBIDIRECTSKEW port_tchk port_tchk rvalue rvalue ')'
        {
            if (reader.GetVersionIndex() < 2)
                reader.Report("BIDIRECTSKEW not allowed in SDF Version less than 4.0");
            reader.AddTimingSpec(MakeCheck2(reader, CSSdfCheck_BidirectSkew, $3, $4, $5, $6));
        }
    | '(' SDFWIDTH port_tchk value ')'
        { reader.AddTimingSpec(MakeCheck(reader, CSSdfCheck_Width, $3, nullptr, $4)); }
    | '(' SDFPERIOD port_tchk value ')'
        { reader.AddTimingSpec(MakeCheck(reader, CSSdfCheck_Period, $3, nullptr, $4)); }
    | '(' SDFNOCHANGE port_tchk port_tchk rvalue rvalue ')'
        { reader.AddTimingSpec(MakeCheck2(reader, CSSdfCheck_NoChange, $3, $4, $5, $6)); }
    ;

cns_def
    : '(' SDFPATHCONSTRAINT port_instance port_instances rvalue rvalue ')'
        { delete $3; reader.Report("PATHCONSTAINT, SWEWCONSTRAINT, SUM, DIFF not supported"); }
    | '(' SDFSUM constraint_path constraint_path_list rvalue rvalue_opt ')'
        { reader.Report("PATHCONSTAINT, SWEWCONSTRAINT, SUM, DIFF not supported"); }
    | '(' SDFDIFF constraint_path constraint_path value value_opt ')'
        { reader.Report("PATHCONSTAINT, SWEWCONSTRAINT, SUM, DIFF not supported"); }
    | '(' SDFSKEWCONSTRAINT port_spec value ')'
        { delete $3; reader.Report("PATHCONSTAINT, SWEWCONSTRAINT, SUM, DIFF not supported"); }
    ;

port_instances
    : port_instance                                 { delete $1; }
    | port_instances port_instance                  { delete $2; }
    ;

constraint_path
    : '(' port_instance port_instance ')'           { delete $2; delete $3; }
    ;

constraint_path_list
    : constraint_path
    | constraint_path_list constraint_path
    ;

port_tchk
    : port_spec                                     { $$ = $1; }
    | '(' SDFCOND timing_check_condition port_spec ')'
        {
            $$ = $4;
            $$->SetCondition(reader.GetData(), $3);
        }
    ;

port_spec
    : port_path                                     { $$ = $1; }
    | '(' SDFEDGE_IDENTIFIER port_path ')'
        {
            $$ = $3;
            $$->SetEdge(static_cast<CSSdfEdge>($2));
        }
    ;

port_path
    : port                                          { $$ = $1; }
    | instance_path2 SDFHCHAR port                  { $$ = reader.PrefixPort($1, $3); }
    ;

port
    : SDFIDENTIFIER                                 { $$ = MakePort($1); }
    | SDFIDENTIFIER '[' dnumber ']'                 { $$ = MakeBitPort($1, $3); }
    | SDFIDENTIFIER '[' dnumber ':' dnumber ']'     { $$ = MakeRangePort($1, $3, $5); }
    ;

port_instance
    : port_path                                     { $$ = $1; }
    | instance port_path                            { $$ = reader.DropPortInstance($1, $2); }
    ;

value
    : '(' pnumber ')'                               { $$ = reader.ConvertTime(reader.SingleValue($2)); }
    | '(' triple ')'                                { $$ = reader.ConvertTime(reader.TripleValue($2)); }
    ;

value_opt
    : value                                         { $$ = $1; }
    | %empty                                        { $$ = CSSdfValue::Undefined(); }
    ;

triple
    : pnumber ':' pnumber ':' pnumber               { $$ = Triple(7, $1, $3, $5); }
    | pnumber ':' pnumber ':'                       { $$ = Triple(3, $1, $3, 0); }
    | pnumber ':' ':' pnumber                       { $$ = Triple(5, $1, 0, $4); }
    | pnumber ':' ':'                               { $$ = Triple(1, $1, 0, 0); }
    | ':' pnumber ':'                               { $$ = Triple(2, 0, $2, 0); }
    | ':' pnumber ':' pnumber                       { $$ = Triple(6, 0, $2, $4); }
    | ':' ':' pnumber                               { $$ = Triple(4, 0, 0, $3); }
    ;

rtriple
    : rnumber ':' rnumber ':' rnumber               { $$ = Triple(7, $1, $3, $5); }
    | rnumber ':' rnumber ':'                       { $$ = Triple(3, $1, $3, 0); }
    | rnumber ':' ':' rnumber                       { $$ = Triple(5, $1, 0, $4); }
    | rnumber ':' ':'                               { $$ = Triple(1, $1, 0, 0); }
    | ':' rnumber ':'                               { $$ = Triple(2, 0, $2, 0); }
    | ':' rnumber ':' rnumber                       { $$ = Triple(6, 0, $2, $4); }
    | ':' ':' rnumber                               { $$ = Triple(4, 0, 0, $3); }
    ;

rvalue
    : '(' rnumber ')'                               { $$ = reader.ConvertTime(reader.SingleValue($2)); }
    | '(' rtriple ')'                               { $$ = reader.ConvertTime(reader.TripleValue($2)); }
    | '(' ')'                                       { $$ = CSSdfValue::Undefined(); }
    ;

rvalue_opt
    : rvalue                                        { $$ = $1; }
    | %empty                                        { $$ = CSSdfValue::Undefined(); }
    ;

rvalue_list
    : rvalue                                        { $$ = new CSSdfRvalueList; $$->Add(CSSdfValue($1)); }
    | rvalue_list rvalue                            { $$ = $1; $$->Add(CSSdfValue($2)); }
    ;

pnumber
    : rnumber                                       { $$ = reader.PositiveNumber($1); }
    ;

rnumber
    : SDFREAL                                       { $$ = $1; }
    | dnumber                                       { $$ = static_cast<float>($1); }
    ;

dnumber
    : SDFINTEGER                                    { $$ = $1; }
    | SDFEDGE_IDENTIFIER                            { $$ = reader.EdgeAsInteger($1); }
    ;

dnumber01
    : SDFINTEGER                                    { $$ = reader.BitNumber($1); }
    ;

/* Conditions. Binary operators all bind alike and group to the left. */
conditional_port_expr
    : cpe_term                                      { $$ = $1; }
    | conditional_port_expr binary_operator cpe_term
        { $$ = new CSSdfExprBinaryOp($2, $1, $3); }
    ;

cpe_term
    : simple_expression                             { $$ = $1; }
    | '(' conditional_port_expr binary_operator cpe_term ')'
        { $$ = new CSSdfExprSubExpr(new CSSdfExprBinaryOp($3, $2, $4)); }
    | unary_operator '(' conditional_port_expr binary_operator cpe_term ')'
        { $$ = new CSSdfExprUnaryOp($1, new CSSdfExprSubExpr(new CSSdfExprBinaryOp($4, $3, $5))); }
    ;

simple_expression
    : '(' simple_expression ')'                     { $$ = new CSSdfExprSubExpr($2); }
    | unary_operator '(' simple_expression ')'
        { $$ = new CSSdfExprUnaryOp($1, new CSSdfExprSubExpr($3)); }
    | port                                          { $$ = new CSSdfExprIdent($1); }
    | unary_operator port                           { $$ = new CSSdfExprUnaryOp($1, new CSSdfExprIdent($2)); }
    | scalar_constant                               { $$ = $1; }
    | unary_operator scalar_constant                { $$ = new CSSdfExprUnaryOp($1, $2); }
    | simple_expression '?' simple_expression ':' simple_expression
        { $$ = new CSSdfExprTernaryOp($1, $3, $5); }
    | '{' simple_expression concat_expression '}'   { $$ = new CSSdfExprConcat($2, $3); }
    | '{' simple_expression '{' simple_expression concat_expression '}' '}'
        { $$ = new CSSdfExprConcat($2, new CSSdfExprConcat($4, $5)); }
    ;

concat_expression
    : ',' simple_expression                         { $$ = $2; }
    | %empty                                        { $$ = nullptr; }
    ;

timing_check_condition
    : scalar_port                                   { $$ = new CSSdfExprIdent($1); }
    | inversion_operator scalar_port                { $$ = new CSSdfExprUnaryOp($1, new CSSdfExprIdent($2)); }
    | scalar_port equality_operator scalar_constant
        { $$ = new CSSdfExprBinaryOp($2, new CSSdfExprIdent($1), $3); }
    ;

scalar_port
    : SDFIDENTIFIER                                 { $$ = MakePort($1); }
    | SDFIDENTIFIER '[' dnumber ']'                 { $$ = MakeBitPort($1, $3); }
    ;

scalar_constant
    : SDFBITVALUE                                   { $$ = new CSSdfExprInteger($1); }
    | dnumber01                                     { $$ = new CSSdfExprInteger($1); }
    ;

unary_operator
    : '+'                                           { $$ = '+'; }
    | '-'                                           { $$ = '-'; }
    | '!'                                           { $$ = '!'; }
    | '~'                                           { $$ = '~'; }
    | '&'                                           { $$ = '&'; }
    | SDFBITNAND                                    { $$ = SdfTok_BitNand; }
    | '|'                                           { $$ = '|'; }
    | SDFBITNOR                                     { $$ = SdfTok_BitNor; }
    | '^'                                           { $$ = '^'; }
    | SDFBITXNOR                                    { $$ = SdfTok_BitXnor; }
    ;

inversion_operator
    : '!'                                           { $$ = '!'; }
    | '~'                                           { $$ = '~'; }
    ;

binary_operator
    : '+'                                           { $$ = '+'; }
    | '-'                                           { $$ = '-'; }
    | '*'                                           { $$ = '*'; }
    | '/'                                           { $$ = '/'; }
    | '%'                                           { $$ = '%'; }
    | SDFEQUAL                                      { $$ = SdfTok_Equal; }
    | SDFNEQUAL                                     { $$ = SdfTok_NEqual; }
    | SDFCASEEQUAL                                  { $$ = SdfTok_CaseEqual; }
    | SDFCASENEQUAL                                 { $$ = SdfTok_CaseNEqual; }
    | SDFAND                                        { $$ = SdfTok_And; }
    | SDFOR                                         { $$ = SdfTok_Or; }
    | '<'                                           { $$ = '<'; }
    | SDFLEQ                                        { $$ = SdfTok_LEq; }
    | '>'                                           { $$ = '>'; }
    | SDFGEQ                                        { $$ = SdfTok_GEq; }
    | '&'                                           { $$ = '&'; }
    | '|'                                           { $$ = '|'; }
    | '^'                                           { $$ = '^'; }
    | SDFBITXNOR                                    { $$ = SdfTok_BitXnor; }
    | SDFRSHIFT                                     { $$ = SdfTok_RShift; }
    | SDFLSHIFT                                     { $$ = SdfTok_LShift; }
    ;

equality_operator
    : SDFEQUAL                                      { $$ = SdfTok_Equal; }
    | SDFNEQUAL                                     { $$ = SdfTok_NEqual; }
    | SDFCASEEQUAL                                  { $$ = SdfTok_CaseEqual; }
    | SDFCASENEQUAL                                 { $$ = SdfTok_CaseNEqual; }
    ;

%%

static int SdfYYlex(SDFYYSTYPE *value, CSSdfReader &reader)
{
    SdfLexer &lexer = *reader.GetLexer();
    const int token = lexer.Scan();
    switch (token) {
    case SDFIDENTIFIER:
    case SDFQSTRING:
        value->text = new std::string(lexer.GetValue().text);
        break;
    case SDFREAL:
        value->real = lexer.GetValue().real;
        break;
    case SDFINTEGER:
    case SDFEDGE_IDENTIFIER:
    case SDFBITVALUE:
        value->integer = lexer.GetValue().integer;
        break;
    default:
        break;
    }
    return token;
}

/* The engine calls it only when the stack would pass its 200 entries. */
static void SdfYYerror(CSSdfReader &reader, const char *)
{
    reader.Report("parser stack overflow");
}

// The names of tokens in syntax messages: the keywords and token kinds without their
// prefix, the operators as written, single characters in quotes, the end of input "$".
static std::string MessageName(yysymbol_kind_t symbol)
{
    static const char *const operators[] = {"===", "!==", "==", "!=", "<<", ">>", "&&",
                                            "||",  "<=",  ">=", "~&", "~|", "~^ or ^~"};
    if (symbol == YYSYMBOL_YYEOF)
        return "$";
    if (symbol >= YYSYMBOL_SDFCASEEQUAL && symbol <= YYSYMBOL_SDFBITXNOR)
        return operators[symbol - YYSYMBOL_SDFCASEEQUAL];
    const std::string name = yysymbol_name(symbol);
    if (symbol >= YYSYMBOL_SDFDELAYFILE && symbol <= YYSYMBOL_SDFIDENTIFIER)
        return name.substr(3);
    return name;
}

// Fewer than five acceptable tokens are named after the unexpected one.
static int yyreport_syntax_error(const yypcontext_t *context, CSSdfReader &reader)
{
    constexpr int kMaxExpected = 4;
    if (yypact_value_is_default(yypact[+*context->yyssp])) {
        reader.Report("parse error");
        return 0;
    }
    std::string text = "parse error, unexpected " + MessageName(yypcontext_token(context));
    yysymbol_kind_t expected[kMaxExpected];
    const int count = yypcontext_expected_tokens(context, expected, kMaxExpected);
    for (int i = 0; i < count; ++i) {
        text += i == 0 ? ", expecting " : " or ";
        text += MessageName(expected[i]);
    }
    reader.Report("%s", text.c_str());
    return 0;
}

static_assert(int{SDFDELAYFILE} == int{SdfTok_FirstKeyword} &&
                  int{SDFDIVIDER} == int{SdfTok_Divider} &&
                  int{SDFLASTKEYWORD} == int{SdfTok_KeywordEnd} &&
                  int{SDFIDENTIFIER} == int{SdfTok_Identifier} &&
                  int{SDFBITXNOR} == int{SdfTok_BitXnor},
              "the grammar's token numbers are the scanner's");

int SdfParse(CSSdfData *data, SdfLexer *lexer)
{
    CSSdfReader reader(data, lexer);
    return SdfYYparse(reader);
}
