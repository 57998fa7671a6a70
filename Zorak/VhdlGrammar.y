/* The grammar of the analyser: VHDL-93, with the token classifier's name tokens (type marks,
   subprogram, unit, library and design-unit names) built into its productions. The comments
   and UNBUILT marks give each rule's number, counting the generator's own accept rule as 1;
   a mid-rule action takes the number just before its rule. Rules, token numbers and the order
   of the character tokens are fixed: the syntax-error texts list expected tokens in the
   internal token order, and the rule numbers name the semantic actions.

   Actions call named functions (the helpers in CSGrammarActions.h, the classifier's switches,
   the operations of the parse context), so that the grammar keeps its shape as they grow.
   UNBUILT(n) stands for the part of rule n's action that builds the syntax tree and is not
   written yet: it releases the token values the rule consumes (as the engine's destructors
   below do) and gives a null value; it reads the generated parser's own stacks. */

%code requires {
#include "Zorak/CSParseValue.h"
}

%code {
#include <array>

#include "Expressions/CSActualParams.h"
#include "Expressions/CSAggElement.h"
#include "Expressions/CSLiteral.h"
#include "Expressions/CSRangeExpr.h"
#include "VhdlBase/CSConfiguration.h"
#include "VhdlBase/CSEntity.h"
#include "VhdlBase/CSRwords.h"
#include "VhdlBase/CSSymbol.h"
#include "Expressions/CSExpr.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSType.h"
#include "Zorak/CSBindingIndication.h"
#include "Zorak/CSDeclarationActions.h"
#include "Zorak/CSExprActions.h"
#include "Zorak/CSGrammarActions.h"
#include "Zorak/CSParseContext.h"
#include "Zorak/CSParserEngine.h"
#include "Zorak/CSStmtActions.h"
#include "VhdlStmt/CSProcess.h"
#include "VhdlStmt/CSReportStmt.h"
#include "Zorak/CSTokenClassifier.h"
#include "Zorak/ZorakInternal.h"

/* Ordinary files never grow the stacks; growth doubles on the heap up to the limit, past
   which the parse ends with "parser stack overflow". */
#define YYINITDEPTH 10000
#define YYMAXDEPTH 1000000

static void yyerror(const char *message);
template <class State>
static CSParseValue ReleaseRuleValues(const State *states, CSParseValue *values, int count);

// The entity class of the last entity specification, for its attribute specification.
static int LastEntityClass = 0;

#define UNBUILT(rule) (yyval = ReleaseRuleValues(yyssp + 1 - yylen, yyvsp + 1 - yylen, yylen))
}

%define api.value.type {CSParseValue}
%define api.pure full
/* The classifier is told the state the look-ahead is read in (GrammarTakesNameAlone). */
%lex-param {int yystate}
%define parse.error custom
%expect 14
%start start

%token ABS 258 ACCESS 259 AFTER 260 ALIAS 261 ALL 262 AND 263 ARCHITECTURE 264 ARRAY 265
%token VHDL_ASSERT 266 ATTRIBUTE 267 VHDL_BEGIN 268 BLOCK 269 BODY 270 BUFFER 271 BUS 272
%token CASE 273 COMPONENT 274 CONFIGURATION 275 CONSTANT 276 DISCONNECT 277 DOWNTO 278 ELSE 279
%token ELSIF 280 END 281 ENTITY 282 EXIT 283 VHDL_FILE 284 FOR 285 FUNCTION 286 GENERATE 287
%token GENERIC 288 GROUP 289 GUARDED 290 IF 291 IMPURE 292 VHDL_IN 293 INERTIAL 294 INOUT 295
%token IS 296 LABEL 297 LIBRARY 298 LINKAGE 299 LITERAL 300 LOOP 301 MAP 302 MOD 303 NAND 304
%token NEW 305 NEXT 306 NOR 307 NOT 308 VHDL_NULL 309 OF 310 ON 311 OPEN 312 OR 313 OTHERS 314
%token VHDL_OUT 315 PACKAGE 316 PORT 317 POSTPONED 318 PROCEDURE 319 PROCESS 320 PURE 321
%token RANGE 322 REVERSE_RANGE 323 RECORD 324 REGISTER 325 VHDL_REJECT 326 REM 327 REPORT 328
%token RETURN 329 ROL 330 ROR 331 SELECT 332 SEVERITY 333 SHARED 334 SIGNAL 335 SLA 336 SLL 337
%token SRA 338 SRL 339 SUBTYPE 340 THEN 341 TO 342 TRANSPORT 343 VHDL_TYPE 344 UNAFFECTED 345
%token UNITS 346 UNTIL 347 USE 348 VARIABLE 349 WAIT 350 WHEN 351 WHILE 352 WITH 353 XNOR 354
%token XOR 355
/* Ends the reserved words; the scanner never gives it. */
%token VHDLLASTKWORD 356
%token BIT_STRING_LITERAL 357 STRING_LITERAL 358 BASED_INTEGER 359 BASED_REAL 360
%token CHARACTER_LITERAL 361 DECIMAL_INTEGER 362 DECIMAL_REAL 363 IDENTIFIER 364
%token SUBPROGRAM_NAME 365 TYPE_NAME 366 UNIT_NAME 367 KNOWN_IDENTIFIER 368 LIBRARY_NAME 369
%token PACKAGE_NAME 370 NON_PACKAGE_NAME 371
%token EQUAL_GREATER 372 STAR_STAR 373 COLON_EQUAL 374 SLASH_EQUAL 375 GREATER_EQUAL 376
%token LESSER_EQUAL 377 BOX 378
/* The character tokens, in the internal order that expected-token lists follow. */
%token ',' '+' '-' '&' '*' '/' '.' '(' '\'' ')' ';' ':' '|' '=' '<' '>' '[' ']'

/* Values the engine discards during error recovery: the scanner's texts and the classifier's
   homograph sets belong to whoever receives them (the same tokens as TokenOwnsValue). */
%destructor { FreeTokenText($$.text); } BIT_STRING_LITERAL STRING_LITERAL BASED_INTEGER
%destructor { FreeTokenText($$.text); } BASED_REAL CHARACTER_LITERAL DECIMAL_INTEGER
%destructor { FreeTokenText($$.text); } DECIMAL_REAL IDENTIFIER
%destructor { delete $$.symbol; } SUBPROGRAM_NAME
/* The expressions, lists and signatures that the actions build belong to the rule that
   consumes them; those that error recovery or a rule without its action yet discards are
   deleted here. Every rule of these symbols gives a value (null when there is none). */
%destructor { delete $$.expr; } abstract_literal decimal_literal based_literal numeric_literal
%destructor { delete $$.expr; } physical_literal physical_literal2 literal_expr primary factor
%destructor { delete $$.expr; } term signed_term simple_expression shift_expression relation
%destructor { delete $$.expr; } expression expression_and expression_or expression_xor
%destructor { delete $$.expr; } expression_xnor complex_name prefix indexed_name selected_name
%destructor { delete $$.expr; } slice_name attribute_name type_attr range range_attribute_name
%destructor { delete $$.expr; } range_constraint discrete_range choice choice2 expr_parens_opt
%destructor { delete $$.expr; } alias_name expression_opt expression_init_opt index_constraint
%destructor { delete $$.exprs; } expression_list discrete_range_list choices choices2
%destructor { delete $$.expr; } aggregate aggregate_one_choice aggregate_two_or_more
%destructor { delete $$.expr; } element_association_list
%destructor { delete $$.elements; } element_association element_association_list2
%destructor { delete $$.types; } type_mark_list
%destructor { delete $$.signature; } signature
%destructor { delete $$.expr; } actual_part function_call
%destructor { delete $$.assocs; } association_list actual_parameter_part
%destructor { delete $$.assoc; } association_element formal_part
%destructor { delete $$.expr; } constraint constraint_opt index_constraint_opt
%destructor { delete $$.expr; } file_open_information file_open_information_opt
%destructor { delete $$.strings; } identifier_list enumeration_literal_list
/* The homograph set of a subprogram name belongs to the rule that consumes it. */
%destructor { delete $$.symbol; } subprogram_name alias_subprogram_name resolution_func
/* An aliased non-object is a subprogram name's homograph set (owned), a type or a unit
   (declared symbols, not owned). */
%destructor { if ($$.symbol && $$.symbol->IsOverloadedSymbol()) delete $$.symbol; } alias_non_object
%destructor { delete $$.types; } index_subtype_definition_list
/* Statements and statement lists; a statement still open (its head read, its end not) is the
   parse context's until its end (OpenStatement). */
%destructor { delete $$.expr; } condition condition_clause condition_clause_opt time_expression
%destructor { delete $$.expr; } timeout_clause timeout_clause_opt conditional_when_opt target
%destructor { delete $$.expr; } report_expression_opt severity_expression_opt waveform_element
%destructor { delete $$.expr; } delay_mechanism_reject
%destructor { FreeDelay($$); } delay_mechanism delay_mechanism_opt options
%destructor { delete $$.exprs; } waveform waveform_element_list sensitivity_list
%destructor { delete $$.exprs; } sensitivity_clause sensitivity_clause_opt sensitivity_list_parens_opt
%destructor { CSStatement::DeleteDropped($$.stmt); } sequential_statement wait_statement assertion_statement
%destructor { CSStatement::DeleteDropped($$.stmt); } report_statement signal_assignment_statement if_statement
%destructor { CSStatement::DeleteDropped($$.stmt); } variable_assignment_statement bad_assignment_statement
%destructor { CSStatement::DeleteDropped($$.stmt); } procedure_call_statement case_statement loop_statement
%destructor { CSStatement::DeleteDropped($$.stmt); } next_statement exit_statement return_statement null_statement
%destructor { CSStatement::DeleteDropped($$.stmt); } case_statement_alternative iteration_scheme iteration_scheme_opt
%destructor { CSStatement::DeleteDropped($$.stmt); } concurrent_statement concurrent_statement_tmp concurrent_statement1
%destructor { CSStatement::DeleteDropped($$.stmt); } concurrent_statement2 process_statement block_statement
%destructor { CSStatement::DeleteDropped($$.stmt); } generate_statement generate_if generate_for entity_statement
%destructor { CSStatement::DeleteDropped($$.stmt); } entity_statement_tmp entity_statement_rest assertion
%destructor { CSStatement::DeleteDropped($$.stmt); } concurrent_assertion_statement concurrent_signal_assignment_statement
%destructor { CSStatement::DeleteDropped($$.stmt); } conditional_signal_assignment selected_signal_assignment
%destructor { CSStatement::DeleteDropped($$.stmt); } conditional_waveforms selected_waveforms_choice
%destructor { CSStatement::DeleteDropped($$.stmt); } concurrent_procedure_call_statement component_instantiation_statement
%destructor { CSStatement::DeleteDropped($$.stmts); } sequence_of_statements if_then_part if_elsif_part if_else_part
%destructor { CSStatement::DeleteDropped($$.stmts); } case_statement_alternative_list process_statement_part
%destructor { CSStatement::DeleteDropped($$.stmts); } subprogram_statement_part architecture_statement_part
%destructor { CSStatement::DeleteDropped($$.stmts); } block_statement_part concurrent_statement_list
%destructor { CSStatement::DeleteDropped($$.stmts); } entity_statement_part entity_stmts_opt conditional_waves_opt
%destructor { CSStatement::DeleteDropped($$.stmts); } selected_waveforms
/* The targets of an attribute specification; the placeholders among them are the list's. */
%destructor { ReleaseAttrTarget($$.symbol); } entity_tag entity_designator
%destructor { ReleaseAttrTargets($$.symbols); } entity_name_list entity_designator_list
%destructor { ReleaseAttrTargets($$.symbols); } entity_specification
/* Block configurations; the scope a block specification opened belongs to the unit. */
%destructor { delete $$.blockConf; } block_specification block_configuration configuration_item
%destructor { delete $$.blockConfs; } configuration_item_list
%destructor { delete $$.expr; } index_specification
/* Instances and configuration specifications: maps, label lists, binding indications; a
   component specification not yet bound, an instance not yet given its maps. */
%destructor { delete $$.assocs; } generic_map_aspect_opt generic_map_aspect_semi_opt
%destructor { delete $$.assocs; } generic_map_aspect port_map_aspect_opt
%destructor { delete $$.assocs; } port_map_aspect_semi_opt port_map_aspect
%destructor { delete $$.strings; } instantiation_list instantiation_label_list
%destructor { delete $$.binding; } binding_use binding_indication binding_use2
%destructor { delete $$.binding; } binding_indication2 binding_indication_semi_opt
%destructor { delete $$.binding; } entity_aspect entity_aspect2
%destructor { delete $$.compConf; } component_specification
%destructor { CSStatement::DeleteDropped($$.stmt); } instantiated_unit

%%

start
    : design_file                                           /* 2 */
    ;

design_file
    : design_unit_list                                      /* 3 */
    | context_clause                                        /* 4 */
    | %empty                                                /* 5 */
    ;

design_unit_list
    : design_unit_list design_unit                          /* 6 */
    | design_unit                                           /* 7 */
    ;

abstract_literal
    : decimal_literal                                       /* 8 */
    | based_literal                                         /* 9 */
    ;

access_type_definition
    : ACCESS subtype_indication                             { $$.type = TheParseContext.DeclareAccessType(CurrentTypeName, $2.type); }
    ;

actual_parameter_part
    : association_list                                      /* 11 */
    ;

actual_part
    : expression                                            { $$ = $1; }
    | OPEN                                                  { $$.expr = nullptr; }
    ;

adding_operator
    : '+'                                                   { $$.code = CSOpPlus; }
    | '-'                                                   { $$.code = CSOpMinus; }
    | '&'                                                   { $$.code = CSOpConcat; }
    ;

aggregate
    : '(' element_association_list ')'                      { $$ = $2; }
    ;

aggregate_two_or_more
    /* The aggregate is made once the list is complete: a mid-rule value has no destructor,
       so one made earlier would be lost when error recovery drops the rule. */
    : '(' element_association ',' { } element_association_list2 ')'
        { $$.expr = MakeAggregate($2.elements, $5.elements); }
    ;

aggregate_one_choice
    : '(' choices EQUAL_GREATER expression ')'
        { $$.expr = MakeAggregate(TheParseContext.MakeAggregateElements($2.exprs, $4.expr), nullptr); }
    ;

alias_name
    : alias_simplex_name                                    { $$.expr = MakeNameExpr($1.symbol); }
    | alias_name '.' record_field
        { $$.expr = MakeSelectedName($1.expr, $3.name); }
    | alias_name '(' discrete_range ')'
        { $$.expr = MakeSliceName($1.expr, $3.expr); }
    | alias_name '(' expression_list ')'
        { $$.expr = MakeIndexedName($1.expr, $3.exprs); }
    ;

alias_non_object
    : alias_subprogram_name                                 { $$ = $1; }
    | type_mark                                             { $$.symbol = $1.type; }
    | unit_name                                             { $$ = $1; }
    ;

alias_declaration
    : ALIAS alias_designator subtype_indication_opt IS alias_name signature ';'  { TheParseContext.DeclareAlias($2.name, $3.type, $5.expr, $6.signature); }
    | ALIAS alias_designator subtype_indication_opt IS alias_non_object signature ';'
        { TheParseContext.DeclareNonObjectAlias($2.name, $3.type, $5.symbol, $6.signature); }
    ;

alias_designator
    : new_identifier                                        { $$ = $1; }
    | CHARACTER_LITERAL                                     { $$.name = InternText($1.text); }
    | operator_symbol                                       { $$ = $1; }
    ;

allocator
    : NEW type_mark index_constraint_opt                    { $$.expr = TheParseContext.MakeSubtypeAllocator($2.type, $3.expr); }
    | NEW qualified_expression                              { $$.expr = TheParseContext.MakeQualifiedAllocator($2.expr); }
    ;

architecture_body
    : ARCHITECTURE new_identifier2 OF primary_unit_name2 IS
          { TheParseContext.BeginArchitecture($2.name, $4.unit); }
      architecture_declarative_part VHDL_BEGIN architecture_statement_part
          { DisableNameLookup(); } /* 36 */
      END architecture_opt identifier_opt ';'
        { EnableNameLookup(); TheParseContext.ClearPrimaryUnit(); SetUnitStatements($9.stmts); TheParseContext.CheckEndLabel("Architecture", $2.name, $13.name); }
    ;

architecture_opt
    : ARCHITECTURE                                          /* 38 */
    | %empty                                                /* 39 */
    ;

any_symbol
    : SUBPROGRAM_NAME
        { $$ = $1; TheParseContext.QueuePlaceholder($1.symbol); }
    | KNOWN_IDENTIFIER                                      { $$ = $1; }
    | TYPE_NAME                                             { $$ = $1; }
    | UNIT_NAME                                             { $$ = $1; }
    ;

any_name
    : any_symbol                                            { $$.name = $1.symbol->GetNameStr(); }
    | IDENTIFIER                                            { $$.name = InternText($1.text); }
    | LIBRARY_NAME                                          { $$.name = LibraryNameOf($1.library); }
    | NON_PACKAGE_NAME                                      { $$.name = UnitNameOf($1.unit); }
    | PACKAGE_NAME                                          { $$.name = UnitNameOf($1.unit); }
    ;

identifier_opt
    : any_name                                              { $$ = $1; }
    | %empty                                                { $$.name = nullptr; }
    ;

new_identifier
    : any_name
        { $$.name = TheParseContext.CheckIdentifier($1.name); }
    ;

architecture_declarative_part
    : architecture_declarative_part block_declarative_item  /* 52 */
    | %empty                                                /* 53 */
    ;

architecture_statement_part
    : architecture_statement_part concurrent_statement      { $$.stmts = AppendStatement($1.stmts, $2.stmt); }
    | %empty                                                { $$.stmts = new CSStatementArray; }
    ;

array_type_definition
    : unconstrained_array_definition                        /* 56 */
    | constrained_array_definition                          /* 57 */
    ;

assertion
    : VHDL_ASSERT { $$.stmt = BeginAssertion(); } condition report_expression_opt severity_expression_opt
        { $$.stmt = EndAssertion($2.stmt, $3.expr, $4.expr, $5.expr); }
    ;

report_expression_opt
    : REPORT expression                                     { $$.expr = TheParseContext.FinalizeReportExpr($2.expr); }
    | %empty                                                { $$.expr = nullptr; }
    ;

severity_expression_opt
    : SEVERITY expression                                   { $$.expr = TheParseContext.FinalizeSeverityExpr($2.expr); }
    | %empty                                                { $$.expr = nullptr; }
    ;

assertion_statement
    : label_colon_opt assertion ';'                         { $$.stmt = LabelStatement($2.stmt, $1.label); }
    ;

association_element
    : formal_part EQUAL_GREATER actual_part
        { $$.assoc = TheParseContext.MakeAssociation($1.assoc, $3.expr); }
    | actual_part
        { $$.assoc = new CSActualParamBase(nullptr, $1.expr); }
    ;

association_list
    : association_list ',' association_element
        { $$.assocs = TheParseContext.AppendAssociation($1.assocs, $3.assoc); }
    | association_element
        { $$.assocs = TheParseContext.AppendAssociation(nullptr, $1.assoc); }
    ;

attribute_declaration
    : ATTRIBUTE new_identifier ':' type_mark ';'            { TheParseContext.DeclareAttribute($2.name, $4.type); }
    ;

type_attr
    : type_mark '\'' simple_symbol '\'' simple_symbol expr_parens_opt
        {
            CSSymbol *base = TheParseContext.ApplyBaseAttribute($1.symbol, $3.symbol);
            $$.expr = TheParseContext.MakeAttributeName(base, $5.symbol, $6.expr);
        }
    | type_mark '\'' simple_symbol expr_parens_opt
        { $$.expr = TheParseContext.MakeAttributeName($1.symbol, $3.symbol, $4.expr); }
    ;

attribute_name
    : prefix signature '\'' simple_symbol expr_parens_opt
        {
            $$.expr = TheParseContext.MakePrefixAttributeName($1.expr, $2.signature, $4.symbol,
                                                              $5.expr);
        }
    | PACKAGE_NAME '\'' simple_symbol expr_parens_opt
        { $$.expr = MakeUnitAttributeName($1.unit, $3.symbol, $4.expr); }
    | NON_PACKAGE_NAME '\'' simple_symbol expr_parens_opt
        { $$.expr = MakeUnitAttributeName($1.unit, $3.symbol, $4.expr); }
    | LIBRARY_NAME '.' PACKAGE_NAME '\'' simple_symbol expr_parens_opt
        { $$.expr = MakeUnitAttributeName($3.unit, $5.symbol, $6.expr); }
    | LIBRARY_NAME '.' NON_PACKAGE_NAME '\'' simple_symbol expr_parens_opt
        { $$.expr = MakeUnitAttributeName($3.unit, $5.symbol, $6.expr); }
    | unit_name '\'' simple_symbol expr_parens_opt
        { $$.expr = TheParseContext.MakeAttributeName($1.symbol, $3.symbol, $4.expr); }
    | operator_symbol signature '\'' simple_symbol expr_parens_opt
        {
            CSSymbol *op = TheParseContext.FindOperatorBySignature($1.name, $2.signature);
            $$.expr = TheParseContext.MakeAttributeName(op, $4.symbol, $5.expr);
        }
    | type_attr                                             { $$ = $1; }
    ;

attribute_specification
    : ATTRIBUTE simple_name OF entity_specification IS expression ';'
        { TheParseContext.ApplyAttributeSpec($2.symbol, $4.symbols, $6.expr, LastEntityClass); }
    ;

base_unit_declaration
    : new_identifier ';'                                    { TheParseContext.DeclarePhysicalUnit(CurrentPhysicalType, $1.name, nullptr); }
    ;

based_literal
    : BASED_INTEGER
        { $$.expr = MakeAbstractLiteral($1.text, 1, 0); }
    | BASED_REAL
        { $$.expr = MakeAbstractLiteral($1.text, 1, 1); }
    ;

binding_use
    : USE entity_aspect                                     { $$ = $2; }
    | %empty                                                { $$.binding = new CSBindingIndication; }
    ;

binding_indication
    : binding_use generic_map_aspect_opt port_map_aspect_opt  { $$.binding = AddBindingMaps($1.binding, $2.assocs, $3.assocs); }
    ;

binding_use2
    : USE entity_aspect2                                    { $$ = $2; }
    | %empty                                                { $$.binding = new CSBindingIndication; }
    ;

binding_indication2
    : binding_use2 generic_map_aspect_opt port_map_aspect_opt  { $$.binding = AddBindingMaps($1.binding, $2.assocs, $3.assocs); }
    ;

binding_indication_semi_opt
    : binding_indication ';'                                { $$ = $1; }
    | %empty                                                { $$.binding = nullptr; }
    ;

block_configuration
    : FOR block_specification use_clause_list configuration_item_list END FOR ';'
        { $$.blockConf = TheParseContext.EndBlockConfiguration($2.blockConf, $4.blockConfs); }
    ;

block_declarative_item
    : subprogram_declaration                                /* 93 */
    | subprogram_body                                       /* 94 */
    | type_declaration                                      /* 95 */
    | subtype_declaration                                   /* 96 */
    | constant_declaration                                  /* 97 */
    | signal_declaration                                    /* 98 */
    | shared_variable_declaration                           /* 99 */
    | file_declaration                                      /* 100 */
    | alias_declaration                                     /* 101 */
    | component_declaration                                 /* 102 */
    | attribute_declaration                                 /* 103 */
    | attribute_specification                               /* 104 */
    | configuration_specification                           /* 105 */
    | disconnection_specification                           /* 106 */
    | use_clause                                            /* 107 */
    | group_template_declaration                            /* 108 */
    | group_declaration                                     /* 109 */
    ;

block_declarative_part_begin_opt
    : block_declarative_part VHDL_BEGIN                     /* 110 */
    | %empty                                                /* 111 */
    ;

block_declarative_part
    : block_declarative_part block_declarative_item         /* 112 */
    | %empty                                                /* 113 */
    ;

block_generics
    : generic_clause generic_map_aspect_semi_opt            { TheParseContext.SetBlockGenericMap(CurrentConcurrentLabel, CurrentBlock, $2.assocs); }
    | %empty                                                /* 115 */
    ;

block_ports
    : port_clause port_map_aspect_semi_opt                  { TheParseContext.SetBlockPortMap(CurrentConcurrentLabel, CurrentBlock, $2.assocs); }
    | %empty                                                /* 117 */
    ;

block_header
    : block_generics block_ports                            { CurrentBlock = nullptr; }
    ;

block_specification
    : any_name
        { $$.blockConf = TheParseContext.BeginBlockConfiguration($1.name, nullptr); }
    | any_name '(' index_specification ')'
        { $$.blockConf = TheParseContext.BeginBlockConfiguration($1.name, $3.expr); }
    ;

block_statement
    : BLOCK expr_parens_opt is_opt
          { $$.stmt = BeginBlock($2.expr); $2.expr = nullptr; }
      block_header block_declarative_part VHDL_BEGIN block_statement_part END BLOCK identifier_opt
      ';'
        { $$.stmt = EndBlock($4.stmt, $8.stmts, $11.name); }
    ;

block_statement_part
    : block_statement_part concurrent_statement             { $$.stmts = AppendStatement($1.stmts, $2.stmt); }
    | %empty                                                { $$.stmts = new CSStatementArray; }
    ;

case_statement
    : label_colon_opt CASE
          { $$.stmt = BeginCase($1.label); }
      expression IS case_statement_alternative_list END CASE identifier_opt ';'
        { $$.stmt = EndCase($3.stmt, $4.expr, $6.stmts, $9.name); }
    ;

case_statement_alternative_list
    : case_statement_alternative_list case_statement_alternative  { $$.stmts = AppendStatement($1.stmts, $2.stmt); }
    | case_statement_alternative                            { $$.stmts = AppendStatement(nullptr, $1.stmt); }
    ;

case_statement_alternative
    : WHEN { $$.stmt = BeginCaseAlternative(); } choices2 EQUAL_GREATER sequence_of_statements  { $$.stmt = EndCaseAlternative($2.stmt, $3.exprs, $5.stmts); }
    ;

choice
    : simple_expression                                     { $$.expr = MakeChoice($1.expr); }
    | discrete_range                                        { $$ = $1; }
    | OTHERS                                                { $$.expr = nullptr; }
    ;

choice2
    : simple_expression                                     { $$.expr = MakeChoice($1.expr); }
    | discrete_range                                        { $$ = $1; }
    | OTHERS                                                { $$.expr = nullptr; }
    ;

choices
    : choices '|' choice
        { $$.exprs = TheParseContext.AddChoice($1.exprs, $3.expr); }
    | choice
        { $$.exprs = TheParseContext.AddChoice(nullptr, $1.expr); }
    ;

choices2
    : choices2 '|' choice2
        { $$.exprs = TheParseContext.AddChoice($1.exprs, $3.expr); }
    | choice2
        { $$.exprs = TheParseContext.AddChoice(nullptr, $1.expr); }
    ;

comp_top_block_configuration
    : FOR any_name
          {
              CSCompConf *configuration = TheParseContext.OpenComponentConfiguration();
              TheParseContext.BeginComponentBlockConfiguration(configuration, $2.name);
          }
      use_clause_list configuration_item_list
          {
              CSCompConf *configuration = TheParseContext.OpenComponentConfiguration();
              TheParseContext.EndComponentBlockConfiguration(configuration, $5.blockConfs);
              $5.blockConfs = nullptr;
          }
      END FOR ';'
        /* 143 */
    ;

comp_block_config
    : comp_top_block_configuration                          /* 144 */
    | %empty                                                /* 145 */
    ;

component_configuration
    : FOR component_specification
          { TheParseContext.BeginComponentConfiguration($2.compConf); }
      binding_indication_semi_opt
          {
              TheParseContext.EndComponentBinding($2.compConf, $4.binding);
              $2.compConf = nullptr;
              delete $4.binding;
              $4.binding = nullptr;
          }
      comp_block_config
          { TheParseContext.EndComponentConfiguration(); }
      END FOR ';'
        /* 149 */
    ;

component_declaration
    : COMPONENT new_identifier is_opt
          { TheParseContext.BeginComponent($2.name); }
      generic_port_clause_opt END COMPONENT identifier_opt ';'
        { TheParseContext.EndComponent($2.name); TheParseContext.CheckEndLabel("Component", $2.name, $8.name); }
    ;

is_opt
    : IS                                                    /* 152 */
    | %empty                                                /* 153 */
    ;

component_instantiation_statement
    : instantiated_unit generic_map_aspect_opt port_map_aspect_opt ';'  
        { $$.stmt = TheParseContext.EndInstance($1.stmt, $2.assocs, $3.assocs, CurrentConcurrentLabel); TheParseContext.SetClosedEnd(nullptr, 0); }
    ;

component_specification
    : instantiation_list ':' component_name                 { $$.compConf = TheParseContext.MakeComponentSpecification($1.strings, $3.symbol); }
    ;

composite_type_definition
    : array_type_definition                                 /* 156 */
    | record_type_definition                                /* 157 */
    ;

concurrent_assertion_statement
    : assertion ';'                                         { $$.stmt = TheParseContext.MakeAssertionProcess(static_cast<CSAssertStmt *>($1.stmt)); TheParseContext.SetClosedEnd(nullptr, 0); }
    ;

postponed_opt
    : POSTPONED                                             { $$.code = 1; }
    | %empty                                                { $$.code = 0; }
    ;

concurrent_procedure_call_statement
    : function_call ';'
        { $$.stmt = TheParseContext.MakeProcedureCallProcess(TheParseContext.MakeProcedureCallStatement($1.expr)); TheParseContext.SetClosedEnd(nullptr, 0); }
    ;

concurrent_signal_assignment_statement
    : selected_signal_assignment                            { $$ = $1; TheParseContext.SetClosedEnd(nullptr, 0); }
    | conditional_signal_assignment                         { $$ = $1; TheParseContext.SetClosedEnd(nullptr, 0); }
    ;

concurrent_statement_list
    : concurrent_statement_list concurrent_statement        { $$.stmts = AppendStatement($1.stmts, $2.stmt); }
    | %empty                                                { $$.stmts = new CSStatementArray; }
    ;

concurrent_statement
    : concurrent_statement_tmp                              { $$.stmt = TheParseContext.EndLabelledStatement($1.stmt); CSSymTable::SetFakeScope(nullptr); }
    ;

concurrent_label
    : label ':'                                             { $$.label = CurrentConcurrentLabel = TheParseContext.DeclareLabel($1.name); }
    ;

concurrent_statement_tmp
    : concurrent_label concurrent_statement1                { $$.stmt = LabelStatement($2.stmt, $1.label); }
    | concurrent_label POSTPONED concurrent_statement2      { $$.stmt = LabelStatement(MakePostponed($3.stmt), $1.label); }
    | POSTPONED concurrent_statement2                       { $$.stmt = MakePostponed($2.stmt); }
    | concurrent_label concurrent_statement2                { $$.stmt = LabelStatement($2.stmt, $1.label); }
    | concurrent_statement2                                 { $$ = $1; }
    | error ';'                                             { $$.stmt = nullptr; }
    ;

concurrent_statement1
    : block_statement                                       { $$ = $1; }
    | generate_statement                                    { $$ = $1; }
    | component_instantiation_statement                     { $$ = $1; }
    ;

concurrent_statement2
    : process_statement                                     { $$ = $1; }
    | concurrent_procedure_call_statement                   { $$ = $1; }
    | concurrent_assertion_statement                        { $$ = $1; }
    | concurrent_signal_assignment_statement                { $$ = $1; TheParseContext.SetNonZeroDelaySeen(0); }
    ;

condition
    : expression                                            { $$.expr = TheParseContext.FinalizeCondition($1.expr); }
    ;

condition_clause_opt
    : condition_clause                                      { $$ = $1; }
    | %empty                                                { $$.expr = nullptr; }
    ;

condition_clause
    : UNTIL condition                                       { $$ = $2; }
    ;

conditional_signal_assignment
    : target LESSER_EQUAL options { BeginConditionalAssignment($1.expr, $3); $1.expr = PendingTarget; } conditional_waveforms ';'  { $$.stmt = EndConditionalAssignment($5.stmt); }
    ;

conditional_waveforms
    : conditional_waves_opt waveform conditional_when_opt   { $$.stmt = EndConditionalWaveforms($1.stmts, $2.exprs, $3.expr); }
    ;

conditional_waves_opt
    : conditional_waves_opt waveform WHEN condition ELSE    { $$.stmts = AddConditionalWave($1.stmts, $2.exprs, $4.expr); }
    | %empty                                                { $$.stmts = nullptr; }
    ;

conditional_when_opt
    : WHEN condition                                        { $$ = $2; }
    | %empty                                                { $$.expr = nullptr; }
    ;

new_identifier2
    : { DisableNameLookup(); } /* 192 */ IDENTIFIER
        { $$.name = InternText($2.text); EnableNameLookup(); } /* 193 */
    ;

configuration_declaration
    : CONFIGURATION new_identifier2 OF primary_unit_name2 IS
          {
              TheParseContext.BeginConfiguration($2.name, $4.unit);
              TheParseContext.ForgetComponentConfigurations();
              EnableNameLookup();
          }
      configuration_declarative_part top_block_configuration
          { DisableNameLookup(); } /* 195 */
      END configuration_opt identifier_opt ';'
        { EnableNameLookup(); TheParseContext.EndConfiguration($2.name, $12.name); }
    ;

configuration_opt
    : CONFIGURATION                                         /* 197 */
    | %empty                                                /* 198 */
    ;

top_block_configuration
    : FOR any_name
          { TheParseContext.SetConfiguredArchitecture($2.name); }
      use_clause_list configuration_item_list
          { TheParseContext.EndTopBlockConfiguration($5.blockConfs); $5.blockConfs = nullptr; }
      END FOR ';'
        /* 201 */
    ;

configuration_declarative_item
    : use_clause                                            /* 202 */
    | attribute_specification                               /* 203 */
    | group_declaration                                     /* 204 */
    ;

configuration_declarative_part
    : configuration_declarative_part configuration_declarative_item  /* 205 */
    | %empty                                                /* 206 */
    ;

configuration_item_list
    : configuration_item_list configuration_item
        { $$.blockConfs = TheParseContext.AddConfigurationItem($1.blockConfs, $2.blockConf); }
    | %empty                                                { $$.blockConfs = nullptr; }
    ;

configuration_item
    : block_configuration                                   { $$ = $1; }
    /* Component configurations are kept in the regions of their level. */
    | component_configuration                               { $$.blockConf = nullptr; }
    ;

configuration_specification
    : FOR component_specification
          { CSSymTable::SetFakeScope(ComponentScopeOf($2.compConf)); }
      binding_indication2 ';'
        { TheParseContext.ApplyBindingIndication($2.compConf, $4.binding); delete $4.binding; CSSymTable::SetFakeScope(nullptr); }
    ;

constant_declaration
    : CONSTANT identifier_list ':' subtype_indication expression_init_opt ';'  { TheParseContext.DeclareConstants($2.strings, $4.type, $5.expr, CSParseContext::kConstantObject); }
    ;

constrained_array_definition
    : ARRAY index_constraint OF subtype_indication          { TheParseContext.DeclareConstrainedArrayType(CurrentTypeName, $2.expr, $4.type); }
    ;

constraint_opt
    : constraint                                            { $$ = $1; }
    | %empty                                                { $$.expr = nullptr; }
    ;

constraint
    : range_constraint                                      { $$ = $1; }
    | index_constraint                                      { $$ = $1; }
    ;

context_item
    : library_clause                                        /* 219 */
    | use_clause                                            /* 220 */
    ;

context_clause
    : context_clause context_item                           /* 221 */
    | context_item                                          /* 222 */
    ;

decimal_literal
    : DECIMAL_INTEGER
        { $$.expr = MakeAbstractLiteral($1.text, 0, 0); }
    | DECIMAL_REAL
        { $$.expr = MakeAbstractLiteral($1.text, 0, 1); }
    ;

delay_mechanism_opt
    : delay_mechanism                                       { $$ = $1; }
    | %empty                                                { $$.expr = nullptr; }
    ;

delay_mechanism
    : TRANSPORT                                             { $$.code = kTransportDelay; }
    | delay_mechanism_reject INERTIAL                       { $$ = $1; }
    ;

delay_mechanism_reject
    : VHDL_REJECT time_expression                           { $$ = $2; }
    | %empty                                                { $$.expr = nullptr; }
    ;

design_unit
    : context_clause library_unit                           { TheParseContext.EndDesignUnit(); }
    | library_unit                                          { TheParseContext.EndDesignUnit(); }
    ;

designator_opt
    : designator                                            { $$ = $1; }
    | %empty                                                { $$.name = nullptr; }
    ;

designator
    : new_identifier                                        { $$ = $1; }
    | operator_symbol                                       { $$ = $1; }
    ;

direction
    : TO                                                    { $$.code = CSRangeTo; }
    | DOWNTO                                                { $$.code = CSRangeDownTo; }
    ;

disconnection_specification
    : DISCONNECT guarded_signal_specification AFTER time_expression ';'  { UNBUILT(239); TheParseContext.ReportNotSupported("DISCONNECT statements"); }
    ;

discrete_range_list
    : discrete_range_list ',' discrete_range
        { $$.exprs = AppendExpression($1.exprs, $3.expr); }
    | discrete_range
        { $$.exprs = AppendExpression(nullptr, $1.expr); }
    ;

discrete_range
    : subtype_indication                                    { $$.expr = TheParseContext.MakeRangeFromTypeMark($1.type); }
    | range
        { $$.expr = FinalizeDiscreteRange($1.expr); }
    ;

element_association_list
    : element_association_list ',' element_association
        { $$.expr = AppendAggregateElements($1.expr, $3.elements); }
    | element_association
        { $$.expr = MakeAggregate($1.elements, nullptr); }
    ;

element_association_list2
    : element_association_list2 ',' element_association
        { $$.elements = AppendElements($1.elements, $3.elements); }
    | element_association                                   { $$ = $1; }
    ;

element_association
    : expression
        { $$.elements = TheParseContext.MakeAggregateElements(nullptr, $1.expr); }
    | choices EQUAL_GREATER expression
        { $$.elements = TheParseContext.MakeAggregateElements($1.exprs, $3.expr); }
    ;

element_declaration_list
    : element_declaration_list element_declaration          /* 250 */
    | element_declaration                                   /* 251 */
    ;

element_declaration
    : identifier_list ':' element_subtype_definition ';'    { TheParseContext.DeclareRecordElements(CurrentRecordType, $1.strings, $3.type); }
    ;

element_subtype_definition
    : subtype_indication_noresfun                           { $$ = $1; }
    ;

entity_aspect2
    : ENTITY primary_unit_name architecture_identifier_opt  { $$.binding = new CSBindingIndication; $$.binding->unit = TheParseContext.FindEntityAspectUnit($2.unit, nullptr); $$.binding->archName = $3.name; }
    | CONFIGURATION primary_unit_name                       { $$.binding = new CSBindingIndication; $$.binding->unit = TheParseContext.CheckConfigurationUnit($2.unit); }
    | OPEN                                                  { $$.binding = new CSBindingIndication; $$.binding->open = true; }
    ;

entity_aspect
    : ENTITY primary_unit_name architecture_identifier_opt  { $$.binding = new CSBindingIndication; $$.binding->unit = TheParseContext.FindEntityAspectUnit($2.unit, $3.name); }
    | CONFIGURATION primary_unit_name                       { $$.binding = new CSBindingIndication; $$.binding->unit = TheParseContext.CheckConfigurationUnit($2.unit); }
    | OPEN                                                  { $$.binding = new CSBindingIndication; $$.binding->open = true; }
    ;

architecture_identifier_opt
    : '(' any_name ')'                                      { $$.name = $2.name; }
    | %empty                                                { $$.name = nullptr; }
    ;

entity_class
    : ENTITY                                                { $$.code = CSTagEntity; }
    | ARCHITECTURE                                          { $$.code = CSTagArchitecture; }
    | CONFIGURATION                                         { $$.code = CSTagConfiguration; }
    | PROCEDURE                                             { $$.code = CSTagProcedure; }
    | FUNCTION                                              { $$.code = CSTagFunction; }
    | PACKAGE                                               { $$.code = CSTagPackage; }
    | VHDL_TYPE                                             { $$.code = CSTagType; }
    | SUBTYPE                                               { $$.code = CSTagSubtype; }
    | CONSTANT                                              { $$.code = CSTagConstant; }
    | SIGNAL                                                { $$.code = CSTagSignal; }
    | VARIABLE                                              { $$.code = CSTagVariable; }
    | COMPONENT                                             { $$.code = CSTagComponent; }
    | LABEL                                                 { $$.code = CSTagLabel; }
    | LITERAL                                               { $$.code = CSTagLiteral; }
    | UNITS                                                 { $$.code = CSTagUnits; }
    | GROUP                                                 { $$.code = CSTagGroup; }
    | VHDL_FILE                                             { $$.code = CSTagFile; }
    ;

entity_class_entry
    : entity_class entity_class_opt                         { TheParseContext.AddGroupTemplateEntry($1.code, $2.code); }
    ;

entity_class_opt
    : BOX                                                   { $$.code = 1; }
    | %empty                                                { $$.code = 0; }
    ;

entity_class_entry_list
    : entity_class_entry_list ',' entity_class_entry        /* 282 */
    | entity_class_entry                                    /* 283 */
    ;

entity_declaration
    : ENTITY new_identifier2 IS
          { TheParseContext.BeginEntity($2.name); }
      entity_header
          { EnableNameLookup(); TheParseContext.SetEntityInterface(); }
      entity_declarative_part entity_stmts_opt
          { DisableNameLookup(); } /* 286 */
      END entity_opt identifier_opt ';'
        {
            EnableNameLookup();
            SetUnitStatements($8.stmts);
            TheParseContext.MarkVitalGenerics(dynamic_cast<CSEntity *>(CSCurrentUnit));
            TheParseContext.CheckEndLabel("Entity", $2.name, $12.name);
        }
    ;

entity_stmts_opt
    : VHDL_BEGIN entity_statement_part                      { $$ = $2; }
    | %empty                                                { $$.stmts = nullptr; }
    ;

entity_opt
    : ENTITY                                                /* 290 */
    | %empty                                                /* 291 */
    ;

entity_declarative_item
    : subprogram_declaration                                /* 292 */
    | subprogram_body                                       /* 293 */
    | type_declaration                                      /* 294 */
    | subtype_declaration                                   /* 295 */
    | constant_declaration                                  /* 296 */
    | signal_declaration                                    /* 297 */
    | shared_variable_declaration                           /* 298 */
    | file_declaration                                      /* 299 */
    | alias_declaration                                     /* 300 */
    | attribute_declaration                                 /* 301 */
    | attribute_specification                               /* 302 */
    | disconnection_specification                           /* 303 */
    | use_clause                                            /* 304 */
    | group_template_declaration                            /* 305 */
    | group_declaration                                     /* 306 */
    | error ';'                                             { TheParseContext.RecoverDeclarativeItem(); }
    ;

entity_declarative_part
    : entity_declarative_part entity_declarative_item       /* 308 */
    | %empty                                                /* 309 */
    ;

entity_designator
    : entity_tag signature
        {
            $$.symbol = TheParseContext.ApplyEntityDesignatorSignature($1.symbol, $2.signature);
            delete $2.signature;
        }
    ;

entity_header
    : generic_port_clause_opt                               /* 311 */
    ;

entity_name_list
    : entity_designator_list                                { $$ = $1; }
    | OTHERS                                                { $$.symbols = AppendAttrTarget(nullptr, CSSymTable::Others); }
    | ALL                                                   { $$.symbols = AppendAttrTarget(nullptr, CSSymTable::All); }
    ;

entity_designator_list
    : entity_designator_list ',' entity_designator          { $$.symbols = AppendAttrTarget($1.symbols, $3.symbol); }
    | entity_designator                                     { $$.symbols = AppendAttrTarget(nullptr, $1.symbol); }
    ;

entity_specification
    : entity_name_list ':' entity_class
        {
            $$.symbols = TheParseContext.CheckAttrEntityClass($1.symbols, $3.code);
            LastEntityClass = $3.code;
        }
    ;

entity_statement
    : entity_statement_tmp                                  { $$.stmt = TheParseContext.EndLabelledStatement($1.stmt); }
    ;

entity_statement_tmp
    : label ':' { $$.label = TheParseContext.DeclareLabel($1.name); } POSTPONED entity_statement_rest  { $$.stmt = LabelStatement(MakePostponed($5.stmt), $3.label); }
    | label ':' { $$.label = TheParseContext.DeclareLabel($1.name); } entity_statement_rest     { $$.stmt = LabelStatement($4.stmt, $3.label); }
    | POSTPONED entity_statement_rest                       { $$.stmt = MakePostponed($2.stmt); }
    | entity_statement_rest                                 { $$ = $1; }
    | error ';'                                             { $$.stmt = nullptr; }
    ;

entity_statement_rest
    : concurrent_assertion_statement                        { $$ = $1; }
    | concurrent_procedure_call_statement                   { $$ = $1; }
    | process_statement                                     { $$ = $1; }
    ;

entity_statement_part
    : entity_statement_part entity_statement                { $$.stmts = AppendStatement($1.stmts, $2.stmt); }
    | %empty                                                { $$.stmts = new CSStatementArray; }
    ;

entity_tag
    : any_symbol                                            { $$.symbol = TheParseContext.MakeAttrTargetName($1.symbol); }
    | IDENTIFIER
        { $$.symbol = TheParseContext.MakeUnitAttrTargetName($1.text); FreeTokenText($1.text); }
    | LIBRARY_NAME                                          { $$.symbol = TheParseContext.MakeUnitAttrTargetName(LibraryNameOf($1.library)); }
    | NON_PACKAGE_NAME                                      { $$.symbol = TheParseContext.MakeUnitAttrTargetName(UnitNameOf($1.unit)); }
    | PACKAGE_NAME                                          { $$.symbol = TheParseContext.MakeUnitAttrTargetName(UnitNameOf($1.unit)); }
    | CHARACTER_LITERAL
        { $$.symbol = TheParseContext.ReportBadAttrTarget($1.text); FreeTokenText($1.text); }
    | operator_symbol                                       { $$.symbol = TheParseContext.LookupOperatorAttrTarget($1.name); }
    ;

enumeration_literal
    : any_name                                              { $$ = $1; }
    | CHARACTER_LITERAL                                     { $$.name = InternText($1.text); }
    ;

enumeration_type_definition
    : '(' enumeration_literal_list ')'                      { TheParseContext.DeclareEnumerationType(CurrentTypeName, $2.strings); }
    ;

enumeration_literal_list
    : enumeration_literal_list ',' enumeration_literal      { $$.strings = AppendName($1.strings, $3.name); }
    | enumeration_literal                                   { $$.strings = AppendName(nullptr, $1.name); }
    ;

exit_statement
    : label_colon_opt EXIT identifier_opt conditional_when_opt ';'  { $$.stmt = TheParseContext.MakeNextExitStmt($1.label, $3.name, $4.expr, 0); }
    ;

expression_list
    : expression_list ',' expression
        { $$.exprs = AppendExpression($1.exprs, $3.expr); }
    | expression
        { $$.exprs = AppendExpression(nullptr, $1.expr); }
    ;

expr_parens_opt
    : '(' expression ')'                                    { $$ = $2; }
    | %empty                                                { $$.expr = nullptr; }
    ;

expression_opt
    : expression                                            { $$ = $1; ExpressionWritten = 1; }
    | %empty                                                { $$.expr = nullptr; ExpressionWritten = 0; }
    ;

expression_init_opt
    : COLON_EQUAL expression                                { $$.expr = WrittenValue($2.expr); }
    | %empty                                                { $$.expr = nullptr; }
    ;

expression
    : relation                                              { $$ = $1; }
    | expression_and                                        { $$ = $1; }
    | expression_or                                         { $$ = $1; }
    | expression_xor                                        { $$ = $1; }
    | expression_xnor                                       { $$ = $1; }
    | relation NAND relation
        { $$.expr = TheParseContext.MakeBinaryOperation($1.expr, CSOpNand, $3.expr); }
    | relation NOR relation
        { $$.expr = TheParseContext.MakeBinaryOperation($1.expr, CSOpNor, $3.expr); }
    ;

expression_and
    : expression_and AND relation
        { $$.expr = TheParseContext.MakeBinaryOperation($1.expr, CSOpAnd, $3.expr); }
    | relation AND relation
        { $$.expr = TheParseContext.MakeBinaryOperation($1.expr, CSOpAnd, $3.expr); }
    ;

expression_or
    : expression_or OR relation
        { $$.expr = TheParseContext.MakeBinaryOperation($1.expr, CSOpOr, $3.expr); }
    | relation OR relation
        { $$.expr = TheParseContext.MakeBinaryOperation($1.expr, CSOpOr, $3.expr); }
    ;

expression_xor
    : expression_xor XOR relation
        { $$.expr = TheParseContext.MakeBinaryOperation($1.expr, CSOpXor, $3.expr); }
    | relation XOR relation
        { $$.expr = TheParseContext.MakeBinaryOperation($1.expr, CSOpXor, $3.expr); }
    ;

expression_xnor
    : expression_xnor XNOR relation
        { $$.expr = TheParseContext.MakeBinaryOperation($1.expr, CSOpXnor, $3.expr); }
    | relation XNOR relation
        { $$.expr = TheParseContext.MakeBinaryOperation($1.expr, CSOpXnor, $3.expr); }
    ;

factor
    : primary                                               { $$ = $1; }
    | primary STAR_STAR primary
        { $$.expr = TheParseContext.MakeBinaryOperation($1.expr, CSOpPow, $3.expr); }
    | ABS primary
        { $$.expr = TheParseContext.MakeUnaryOperation(CSUOpAbs, $2.expr); }
    | NOT primary
        { $$.expr = TheParseContext.MakeUnaryOperation(CSUOpNot, $2.expr); }
    ;

file_declaration
    : VHDL_FILE identifier_list ':' subtype_indication file_open_information_opt ';'
        { DeclareFileObjects($2.strings, $4.type, $5.expr); }
    ;

file_mode
    : VHDL_IN                                               { $$.code = 1; }
    | VHDL_OUT                                              { $$.code = 2; }
    | %empty                                                { $$.code = 0; }
    ;

file_open_information_opt
    : file_open_information                                 { $$ = $1; }
    | %empty                                                { $$.expr = nullptr; }
    ;

file_logical_name
    : expression                                            /* 377 */
    ;

file_open_information
    : file_open_kind_expression_opt IS file_mode file_logical_name  { $$.expr = TakeFileOpenInformation($3.code, $4.expr); }
    ;

file_open_kind_expression_opt
    : OPEN expression                                       { SetFileOpenKind($2.expr); }
    | %empty                                                { SetFileOpenKind(nullptr); }
    ;

file_type_definition
    : VHDL_FILE OF type_mark                                { TheParseContext.DeclareFileType(CurrentTypeName, $3.type); }
    ;

formal_parameter_list_paren_opt
    : '(' formal_parameter_list ')'                         /* 382 */
    | %empty                                                /* 383 */
    ;

formal_parameter_list
    : interface_list                                        /* 384 */
    ;

special_formal
    : UNIT_NAME                                             { $$.symbol = MakeUnknownName($1.symbol->GetNameStr()); }
    | TYPE_NAME                                             { $$.symbol = MakeUnknownName($1.symbol->GetNameStr()); }
    | SUBPROGRAM_NAME
        { $$.symbol = MakeUnknownName($1.symbol->GetNameStr()); delete $1.symbol; }
    | LIBRARY_NAME                                          { $$.symbol = MakeUnknownName(LibraryNameOf($1.library)); }
    | PACKAGE_NAME                                          { $$.symbol = MakeUnknownName(UnitNameOf($1.unit)); }
    | NON_PACKAGE_NAME                                      { $$.symbol = MakeUnknownName(UnitNameOf($1.unit)); }
    ;

formal_part
    : complex_name                                          { $$.assoc = TheParseContext.MakeFormalPart($1.expr); }
    | special_formal
        { $$.assoc = TheParseContext.MakeFormalPart(MakeNameExpr($1.symbol)); }
    | operator_symbol '(' actual_parameter_part ')'
        { $$.assoc = TheParseContext.MakeOperatorFormal($1.name, $3.assocs); }
    | subprogram_name '(' actual_parameter_part ')'
        { $$.assoc = TheParseContext.MakeFunctionFormal($1.symbol, $3.assocs); }
    | type_mark '(' expression ')'
        { $$.assoc = TheParseContext.MakeTypeConversionFormal($1.symbol, $3.expr); }
    ;

full_type_declaration
    : VHDL_TYPE new_identifier IS { CurrentTypeName = $2.name; } type_definition ';'  /* 397 */
    ;

function_call
    : operator_symbol '(' actual_parameter_part ')'
        { $$.expr = TheParseContext.MakeOperatorCall($1.name, TheParseContext.ResolveFormalParts($3.assocs)); }
    | subprogram_name '(' actual_parameter_part ')'
        { TheParseContext.CheckCallCandidates($1.symbol); $$.expr = TheParseContext.MakeSubprogramCall($1.symbol, TheParseContext.ResolveFormalParts($3.assocs)); }
    | subprogram_name                                       { $$.expr = TheParseContext.MakeParameterlessCall($1.symbol); }
    ;

generate_statement
    : generate_if                                           { $$ = $1; }
    | generate_for                                          { $$ = $1; }
    ;

generate_if
    : IF condition GENERATE
          { $$.stmt = BeginIfGenerate($2.expr); $2.expr = nullptr; }
      block_declarative_part_begin_opt concurrent_statement_list END GENERATE identifier_opt ';'
        { $$.stmt = EndGenerate($4.stmt, $6.stmts, $9.name); }
    ;

generate_for
    : FOR parameter_specification2 GENERATE block_declarative_part_begin_opt
      concurrent_statement_list END GENERATE identifier_opt ';'
        { $$.stmt = EndGenerate($2.stmt, $5.stmts, $8.name); }
    ;

generic_port_clause_opt
    : generic_clause                                        /* 406 */
    | port_clause                                           /* 407 */
    | generic_clause port_clause                            /* 408 */
    | %empty                                                /* 409 */
    ;

generic_clause
    : GENERIC '(' { TheParseContext.BeginGenericClause(); } generic_list ')' ';'    { TheParseContext.EndGenericClause(); }
    ;

generic_list
    : interface_list                                        /* 412 */
    ;

generic_map_aspect_opt
    : generic_map_aspect                                    { $$ = $1; }
    | %empty                                                { $$.assocs = nullptr; }
    ;

generic_map_aspect_semi_opt
    : generic_map_aspect ';'                                { $$ = $1; }
    | %empty                                                { $$.assocs = nullptr; }
    ;

generic_map_aspect
    : GENERIC MAP '(' actual_parameter_part ')'             { $$.assocs = TheParseContext.ResolveFormalParts($4.assocs); }
    ;

group_constituent
    /* A group has no effect once its constituents are checked against its template. */
    : complex_name                                          { TheParseContext.AddGroupConstituent($1.expr); $$.expr = nullptr; }
    | operator_symbol                                       { TheParseContext.AddGroupConstituent(nullptr); $$.expr = nullptr; }
    | CHARACTER_LITERAL                                     { FreeTokenText($1.text); TheParseContext.AddGroupConstituent(nullptr); $$.expr = nullptr; }
    ;

group_constituent_list
    : group_constituent_list ',' group_constituent          /* 421 */
    | group_constituent                                     /* 422 */
    ;

group_template_declaration
    : GROUP identifier IS '(' entity_class_entry_list ')' ';'  { TheParseContext.DeclareGroupTemplate($2.name); }
    ;

primary_unit_name
    : LIBRARY_NAME '.' NON_PACKAGE_NAME                     { $$.unit = $3.unit; }
    | LIBRARY_NAME '.' PACKAGE_NAME                         { $$.unit = $3.unit; }
    | LIBRARY_NAME                                          { $$.unit = FindPrimaryUnit(LibraryNameOf($1.library)); }
    | NON_PACKAGE_NAME                                      { $$.unit = $1.unit; }
    | PACKAGE_NAME                                          { $$.unit = $1.unit; }
    | IDENTIFIER                                            { $$.unit = FindPrimaryUnit($1.text); FreeTokenText($1.text); }
    | any_symbol                                            { $$.unit = FindPrimaryUnit($1.symbol->GetNameStr()); }
    ;

primary_unit_name2
    : LIBRARY_NAME '.' NON_PACKAGE_NAME                     { $$.unit = $3.unit; }
    | LIBRARY_NAME '.' PACKAGE_NAME                         { $$.unit = $3.unit; }
    | LIBRARY_NAME
        { $$.unit = TheParseContext.LookupWorkPrimaryUnit(LibraryNameOf($1.library), 0); }
    | NON_PACKAGE_NAME                                      { $$.unit = $1.unit; }
    | PACKAGE_NAME                                          { $$.unit = $1.unit; }
    | IDENTIFIER
        { $$.unit = TheParseContext.LookupWorkPrimaryUnit($1.text, 0); FreeTokenText($1.text); }
    | any_symbol
        { $$.unit = TheParseContext.LookupWorkPrimaryUnit($1.symbol->GetNameStr(), 0); }
    ;

group_declaration
    : GROUP identifier ':' simplex_name '(' group_constituent_list ')' ';'  { TheParseContext.DeclareGroup($2.name, $4.symbol); }
    ;

guarded_signal_specification
    : signal_list ':' type_mark                             /* 439 */
    ;

identifier
    /* The name a group template or group declares: it hides a name made visible by a use
       clause, as any other declaration's name does. */
    : new_identifier                                        { $$ = $1; }
    ;

identifier_list
    : identifier_list ',' new_identifier                    { $$.strings = AppendName($1.strings, $3.name); }
    | new_identifier                                        { $$.strings = AppendName(nullptr, $1.name); }
    ;

if_statement
    : label_colon_opt IF
          { $$.stmt = BeginIf($1.label); }
      condition if_then_part
          { /* 444: the parts are made at the end */ }
      if_elsif_part if_else_part
          { /* 445 */ }
      END IF identifier_opt ';'
        { $$.stmt = EndIf($3.stmt, $4.expr, $5.stmts, $7.stmts, $8.stmts, $12.name); }
    ;

if_then_part
    : THEN sequence_of_statements                           { $$ = $2; }
    ;

if_elsif_part
    : if_elsif_part ELSIF condition if_then_part            { $$.stmts = AppendElsif($1.stmts, $3.expr, $4.stmts); }
    | %empty                                                { $$.stmts = nullptr; }
    ;

if_else_part
    : ELSE sequence_of_statements                           { $$ = $2; }
    | %empty                                                { $$.stmts = nullptr; }
    ;

incomplete_type_declaration
    : VHDL_TYPE new_identifier ';'                          { DeclareIncompleteType($2.name); }
    ;

index_constraint
    : '(' discrete_range_list ')'
        { $$.expr = MakeIndexConstraint($2.exprs); }
    ;

index_constraint_opt
    : index_constraint                                      { $$ = $1; }
    | %empty                                                { $$.expr = nullptr; }
    ;

index_specification
    : discrete_range                                        { $$ = $1; }
    | expression                                            { $$ = $1; }
    ;

index_subtype_definition_list
    : index_subtype_definition_list ',' index_subtype_definition  { $$.types = AppendType($1.types, $3.type); }
    | index_subtype_definition                              { $$.types = AppendType(nullptr, $1.type); }
    ;

index_subtype_definition
    : type_mark RANGE BOX                                   { $$ = $1; }
    ;

indexed_name
    : prefix '(' expression_list ')'
        { $$.expr = MakeIndexedName($1.expr, $3.exprs); }
    ;

component_name
    : lib_prefix simple_name                                { $$ = $2; }
    | simple_name                                           { $$ = $1; }
    ;

instantiated_unit
    : component_name                                        { $$.stmt = TheParseContext.MakeComponentInstance($1.symbol); }
    | COMPONENT component_name                              { $$.stmt = TheParseContext.MakeComponentInstance($2.symbol); }
    | ENTITY primary_unit_name architecture_identifier_opt  { $$.stmt = TheParseContext.MakeEntityInstance($2.unit, $3.name); }
    | CONFIGURATION primary_unit_name                       { $$.stmt = TheParseContext.MakeConfigurationInstance($2.unit); }
    ;

instantiation_list
    : instantiation_label_list                              { $$ = $1; }
    | OTHERS                                                { $$.strings = new CStringArray; }
    | ALL                                                   { $$.strings = nullptr; }
    ;

instantiation_label_list
    : instantiation_label_list ',' label                    { $$.strings = AppendName($1.strings, $3.name); }
    | label                                                 { $$.strings = AppendName(nullptr, $1.name); }
    ;

integer_or_floating_type_definition
    : range_constraint                                      { TheParseContext.DeclareNumericType(CurrentTypeName, $1.expr); }
    ;

bus_opt
    : BUS                                                   { $$.code = 2; }
    | %empty                                                { $$.code = 0; }
    ;

interface_declaration
    : interface_type_opt identifier_list ':' mode_opt subtype_indication bus_opt expression_init_opt
        { TheParseContext.DeclareInterfaceObjects($1.code, $2.strings, $4.code, $5.type, $6.code, $7.expr); }
    ;

interface_type_opt
    : SIGNAL                                                { $$.code = 1; }
    | VARIABLE                                              { $$.code = 3; }
    | CONSTANT                                              { $$.code = 2; }
    | VHDL_FILE                                             { $$.code = 4; }
    | %empty                                                { $$.code = 0; }
    ;

interface_element
    : interface_declaration                                 /* 482 */
    ;

interface_list
    : interface_list ';' interface_element                  /* 483 */
    | interface_element                                     /* 484 */
    ;

iteration_scheme_opt
    : iteration_scheme                                      { $$ = $1; }
    | %empty                                                { $$.stmt = nullptr; }
    ;

iteration_scheme
    : WHILE condition                                       { $$.stmt = MakeWhileScheme($2.expr); }
    | FOR parameter_specification                           { $$ = $2; }
    ;

label_colon_opt
    : label ':'                                             { $$.label = TheParseContext.DeclareLabel($1.name); }
    | %empty                                                { $$.label = nullptr; }
    ;

label
    : new_identifier                                        { $$ = $1; }
    ;

library_clause
    : LIBRARY logical_name_list ';'                         /* 492 */
    ;

library_unit
    : primary_unit                                          { BarePhysicalUnit = nullptr; }
    | secondary_unit                                        { BarePhysicalUnit = nullptr; }
    | error ';'  { yyerrok; EnableNameLookup(); BarePhysicalUnit = nullptr; }
    ;

literal_expr
    : numeric_literal                                       { $$ = $1; }
    | STRING_LITERAL
        { $$.expr = TheParseContext.MakeStringLiteral($1.text, 0, nullptr); }
    | BIT_STRING_LITERAL
        { $$.expr = TheParseContext.MakeStringLiteral($1.text, 1, nullptr); }
    | VHDL_NULL                                             { $$.expr = new CSNullExpr; }
    ;

logical_name
    : IDENTIFIER                                            { TheParseContext.AddLibraryClause($1.text); }
    | LIBRARY_NAME                                          /* 501 */
    ;

logical_name_list
    : logical_name_list ',' logical_name                    /* 502 */
    | logical_name                                          /* 503 */
    ;

loop_statement
    : label_colon_opt iteration_scheme_opt LOOP
          { $$.stmt = BeginLoop($1.label, $2.stmt); $2.stmt = nullptr; }
      sequence_of_statements END LOOP identifier_opt ';'
        { $$.stmt = EndLoop($4.stmt, $5.stmts, $8.name); }
    ;

mode_opt
    : mode                                                  { $$ = $1; }
    | %empty                                                { $$.code = 0; }
    ;

mode
    : VHDL_IN                                               { $$.code = 1; }
    | VHDL_OUT                                              { $$.code = 2; }
    | INOUT                                                 { $$.code = 3; }
    | BUFFER                                                { $$.code = 4; }
    | LINKAGE                                               { $$.code = 5; }
    ;

multiplying_operator
    : '*'                                                   { $$.code = CSOpMult; }
    | '/'                                                   { $$.code = CSOpDiv; }
    | MOD                                                   { $$.code = CSOpMod; }
    | REM                                                   { $$.code = CSOpRem; }
    ;

lib_prefix
    : LIBRARY_NAME '.' PACKAGE_NAME '.'                     { $$.unit = UseLibraryPrefix($3.unit); }
    | PACKAGE_NAME '.'                                      { $$.unit = UseLibraryPrefix($1.unit); }
    ;

subprogram_name
    : lib_prefix SUBPROGRAM_NAME                            { $$ = $2; }
    | SUBPROGRAM_NAME                                       { $$ = $1; }
    ;

complex_name
    : simplex_name                                          { $$.expr = MakeNameExpr($1.symbol); }
    | selected_name                                         { $$ = $1; }
    | indexed_name                                          { $$ = $1; }
    | slice_name                                            { $$ = $1; }
    | attribute_name                                        { $$ = $1; }
    ;

next_statement
    : label_colon_opt NEXT identifier_opt conditional_when_opt ';'  { $$.stmt = TheParseContext.MakeNextExitStmt($1.label, $3.name, $4.expr, 1); }
    ;

null_statement
    : label_colon_opt VHDL_NULL ';'                         { $$.stmt = MakeNullStatement($1.label); }
    ;

numeric_literal
    : abstract_literal
        { $$ = $1; if ($$.expr) $$.expr->SetUniversal(1); }
    | physical_literal2                                     { $$ = $1; }
    ;

operator_symbol
    : STRING_LITERAL
        { $$.name = MakeOperatorSymbol($1.text); }
    ;

options
    : GUARDED                                               { GuardedOption = 1; $$.expr = nullptr; }
    | GUARDED delay_mechanism                               { GuardedOption = 1; $$ = $2; }
    | delay_mechanism                                       { GuardedOption = 0; $$ = $1; }
    | %empty                                                { GuardedOption = 0; $$.expr = nullptr; }
    ;

package_body
    : PACKAGE BODY new_identifier IS
          { TheParseContext.BeginPackageBody($3.name); }
      package_body_declarative_part
          { DisableNameLookup(); } /* 536 */
      END package_body_opt identifier_opt ';'
        { EnableNameLookup(); TheParseContext.ClearPrimaryUnit(); TheParseContext.CheckEndLabel("Package", $3.name, $10.name); }
    ;

package_body_opt
    : PACKAGE BODY                                          /* 538 */
    | %empty                                                /* 539 */
    ;

package_body_declarative_item
    : subprogram_declaration                                /* 540 */
    | subprogram_body                                       /* 541 */
    | type_declaration                                      /* 542 */
    | subtype_declaration                                   /* 543 */
    | constant_declaration                                  /* 544 */
    | shared_variable_declaration                           /* 545 */
    | file_declaration                                      /* 546 */
    | alias_declaration                                     /* 547 */
    | use_clause                                            /* 548 */
    | group_template_declaration                            /* 549 */
    | group_declaration                                     /* 550 */
    | error ';'                                             { TheParseContext.RecoverDeclarativeItem(); }
    ;

package_body_declarative_part
    : package_body_declarative_part package_body_declarative_item  /* 552 */
    | %empty                                                /* 553 */
    ;

package_declaration
    : PACKAGE new_identifier IS
          { TheParseContext.BeginPackage($2.name); }
      package_declarative_part
          { DisableNameLookup(); } /* 555 */
      END package_opt identifier_opt ';'
        { EnableNameLookup(); TheParseContext.CheckEndLabel("Package", $2.name, $9.name); }
    ;

package_opt
    : PACKAGE                                               /* 557 */
    | %empty                                                /* 558 */
    ;

package_declarative_item
    : subprogram_declaration                                /* 559 */
    | type_declaration                                      /* 560 */
    | subtype_declaration                                   /* 561 */
    | constant_declaration                                  /* 562 */
    | signal_declaration                                    /* 563 */
    | shared_variable_declaration                           /* 564 */
    | file_declaration                                      /* 565 */
    | alias_declaration                                     /* 566 */
    | component_declaration                                 /* 567 */
    | attribute_declaration                                 /* 568 */
    | attribute_specification                               /* 569 */
    | disconnection_specification                           /* 570 */
    | use_clause                                            /* 571 */
    | group_template_declaration                            /* 572 */
    | group_declaration                                     /* 573 */
    | error ';'                                             { TheParseContext.RecoverDeclarativeItem(); }
    ;

package_declarative_part
    : package_declarative_part package_declarative_item     /* 575 */
    | %empty                                                /* 576 */
    ;

parameter_specification
    : new_identifier VHDL_IN discrete_range                 { $$.stmt = MakeForScheme($1.name, $3.expr); }
    ;

parameter_specification2
    : new_identifier VHDL_IN discrete_range                 { $$.stmt = BeginForGenerate($1.name, $3.expr); }
    ;

physical_literal2
    : unit_name
        { $$.expr = MakePhysicalLiteralExpr(nullptr, $1.symbol, 1); }
    | abstract_literal unit_name
        { $$.expr = MakePhysicalLiteralExpr($1.expr, $2.symbol, 1); }
    ;

physical_literal
    : unit_name
        { $$.expr = MakePhysicalLiteralExpr(nullptr, $1.symbol, 0); }
    | abstract_literal unit_name
        { $$.expr = MakePhysicalLiteralExpr($1.expr, $2.symbol, 0); }
    ;

physical_type_definition
    : range_constraint UNITS
          { CurrentPhysicalType = TheParseContext.DeclarePhysicalType(CurrentTypeName, $1.expr); $1.expr = nullptr; }
      base_unit_declaration secondary_unit_declaration_opt END UNITS identifier_opt
        { TheParseContext.CheckEndLabel("Physical type", CurrentTypeName, $8.name); }
    ;

port_clause
    : PORT '(' { TheParseContext.BeginPortClause(); } port_list ')' ';'          { TheParseContext.EndPortClause(); }
    ;

port_list
    : interface_list                                        /* 587 */
    ;

port_map_aspect_opt
    : port_map_aspect                                       { $$ = $1; }
    | %empty                                                { $$.assocs = nullptr; }
    ;

port_map_aspect_semi_opt
    : port_map_aspect ';'                                   { $$ = $1; }
    | %empty                                                { $$.assocs = nullptr; }
    ;

port_map_aspect
    : PORT MAP '(' actual_parameter_part ')'                { $$.assocs = TheParseContext.ResolveFormalParts($4.assocs); }
    ;

prefix
    : complex_name                                          { $$ = $1; }
    | function_call                                         { $$ = $1; }
    ;

primary
    : complex_name                                          { $$ = $1; }
    | literal_expr                                          { $$ = $1; }
    | aggregate_one_choice                                  { $$ = $1; }
    | aggregate_two_or_more                                 { $$ = $1; }
    | function_call
        { $$ = $1; TheParseContext.KeepFunctionCandidates($$.expr); }
    | qualified_expression                                  { $$ = $1; }
    | type_conversion                                       { $$ = $1; }
    | allocator                                             { $$ = $1; }
    | '(' expression ')'                                    { $$ = $2; }
    | error                                                 { $$.expr = MakeBadPrefix(); }
    ;

primary_unit
    : entity_declaration                                    /* 605 */
    | configuration_declaration                             /* 606 */
    | package_declaration                                   /* 607 */
    ;

procedure_call_statement
    : label ':' function_call ';'                           { $$.stmt = TheParseContext.MakeProcedureCallStatement($3.expr); }
    | function_call ';'                                     { $$.stmt = TheParseContext.MakeProcedureCallStatement($1.expr); }
    ;

process_declarative_item
    : subprogram_declaration                                /* 610 */
    | subprogram_body                                       /* 611 */
    | type_declaration                                      /* 612 */
    | subtype_declaration                                   /* 613 */
    | constant_declaration                                  /* 614 */
    | unshared_variable_declaration                         /* 615 */
    | file_declaration                                      /* 616 */
    | alias_declaration                                     /* 617 */
    | attribute_declaration                                 /* 618 */
    | attribute_specification                               /* 619 */
    | use_clause                                            /* 620 */
    | group_template_declaration                            /* 621 */
    | group_declaration                                     /* 622 */
    | error ';'                                             { TheParseContext.RecoverDeclarativeItem(); }
    ;

process_declarative_part
    : process_declarative_part process_declarative_item     /* 624 */
    | %empty                                                /* 625 */
    ;

process_statement
    : PROCESS
          { $$.stmt = BeginProcess(); }
      sensitivity_list_parens_opt is_opt
          { SetProcessSensitivity($2.stmt, $3.exprs); $3.exprs = nullptr; }
      process_declarative_part VHDL_BEGIN process_statement_part END postponed_opt PROCESS
      identifier_opt ';'
        { $$.stmt = EndProcess($2.stmt, $8.stmts, $10.code, $12.name); }
    ;

process_statement_part
    : process_statement_part sequential_statement           { $$.stmts = TheParseContext.AppendSequentialStatement($1.stmts, $2.stmt); }
    | %empty                                                { $$.stmts = new CSStatementArray; }
    ;

qualified_expression
    : type_mark '\'' '(' expression ')'                     { $$.expr = TheParseContext.MakeQualifiedExpr($1.type, $4.expr); }
    | type_mark '\'' aggregate_one_choice                   { $$.expr = TheParseContext.MakeQualifiedExpr($1.type, $3.expr); }
    | type_mark '\'' aggregate_two_or_more                  { $$.expr = TheParseContext.MakeQualifiedExpr($1.type, $3.expr); }
    ;

range
    : range_attribute_name                                  { $$ = $1; }
    | simple_expression direction simple_expression
        { $$.expr = MakeRange($1.expr, $2.code, $3.expr); }
    ;

range_attribute
    : RANGE                                                 { $$.code = 0; }
    | REVERSE_RANGE                                         { $$.code = 1; }
    ;

range_attribute_name
    : prefix signature '\'' range_attribute expr_parens_opt
        {
            $$.expr = TheParseContext.MakeRangeAttributeName($1.expr, $2.signature, $4.code,
                                                             $5.expr);
        }
    | type_mark '\'' range_attribute expr_parens_opt
        { $$.expr = TheParseContext.MakeTypeRangeAttributeName($1.symbol, $3.code, $4.expr); }
    ;

range_constraint
    : RANGE range                                           { $$ = $2; }
    ;

record_type_definition
    : RECORD { CurrentRecordType = TheParseContext.BeginRecordType(CurrentTypeName); } element_declaration_list END RECORD identifier_opt  { EndRecordType($6.name); }
    ;

relation
    : shift_expression                                      { $$ = $1; }
    | shift_expression relational_operator shift_expression
        { $$.expr = TheParseContext.MakeBinaryOperation($1.expr, $2.code, $3.expr); }
    ;

relational_operator
    : '='                                                   { $$.code = CSOpEq; }
    | SLASH_EQUAL                                           { $$.code = CSOpNe; }
    | '<'                                                   { $$.code = CSOpLt; }
    | LESSER_EQUAL                                          { $$.code = CSOpLe; }
    | '>'                                                   { $$.code = CSOpGt; }
    | GREATER_EQUAL                                         { $$.code = CSOpGe; }
    ;

report_statement
    : label_colon_opt REPORT { /* 651: the statement is made at its end */ } expression severity_expression_opt ';'
        { $$.stmt = MakeReportStatement($1.label, $4.expr, $5.expr); }
    ;

return_statement
    : label_colon_opt RETURN expression_opt ';'             { $$.stmt = TheParseContext.MakeReturnStmt($1.label, $3.expr, ExpressionWritten); }
    ;

scalar_type_definition
    : enumeration_type_definition                           /* 654 */
    | integer_or_floating_type_definition                   /* 655 */
    | physical_type_definition                              /* 656 */
    ;

secondary_unit
    : architecture_body                                     /* 657 */
    | package_body                                          /* 658 */
    ;

secondary_unit_declaration_opt
    : secondary_unit_declaration_list                       /* 659 */
    | %empty                                                /* 660 */
    ;

secondary_unit_declaration_list
    : secondary_unit_declaration_list secondary_unit_declaration  /* 661 */
    | secondary_unit_declaration                            /* 662 */
    ;

secondary_unit_declaration
    : new_identifier '=' physical_literal ';'               { TheParseContext.DeclarePhysicalUnit(CurrentPhysicalType, $1.name, $3.expr); }
    ;

selected_name
    : prefix '.' record_field
        { $$.expr = MakeSelectedName($1.expr, $3.name); }
    ;

selected_signal_assignment
    : WITH expression SELECT
          { $$.stmt = BeginSelectedAssignment(); }
      target LESSER_EQUAL options
          { BeginConditionalAssignment($5.expr, $7); $5.expr = PendingTarget; }
      selected_waveforms ';'
        { $$.stmt = EndSelectedAssignment($4.stmt, $2.expr, $9.stmts); }
    ;

selected_waveforms_choice
    : waveform WHEN choices2                                { $$.stmt = MakeSelectedAlternative($1.exprs, $3.exprs); }
    ;

selected_waveforms
    : selected_waveforms ',' selected_waveforms_choice      { $$.stmts = AppendStatement($1.stmts, $3.stmt); }
    | selected_waveforms_choice                             { $$.stmts = AppendStatement(nullptr, $1.stmt); }
    ;

sensitivity_clause_opt
    : sensitivity_clause                                    { $$ = $1; }
    | %empty                                                { $$.exprs = nullptr; }
    ;

sensitivity_clause
    : ON sensitivity_list                                   { $$ = $2; }
    ;

sensitivity_list_parens_opt
    : '(' sensitivity_list ')'                              { $$ = $2; }
    | %empty                                                { $$.exprs = nullptr; }
    ;

sensitivity_list
    : sensitivity_list ',' complex_name                     { $$.exprs = TheParseContext.AddSensitivityName($1.exprs, $3.expr); }
    | complex_name                                          { $$.exprs = TheParseContext.AddSensitivityName(nullptr, $1.expr); }
    ;

sequence_of_statements
    : sequence_of_statements sequential_statement           { $$.stmts = TheParseContext.AppendSequentialStatement($1.stmts, $2.stmt); }
    | %empty                                                { $$.stmts = new CSStatementArray; }
    ;

sequential_statement
    : wait_statement                                        /* 680 */
    | assertion_statement                                   /* 681 */
    | report_statement                                      /* 682 */
    | signal_assignment_statement                           /* 683 */
    | variable_assignment_statement                         /* 684 */
    | bad_assignment_statement                              /* 685 */
    | procedure_call_statement                              /* 686 */
    | if_statement                                          /* 687 */
    | case_statement                                        /* 688 */
    | loop_statement                                        /* 689 */
    | next_statement                                        /* 690 */
    | exit_statement                                        /* 691 */
    | return_statement                                      /* 692 */
    | null_statement                                        /* 693 */
    | error ';'                                             { $$.stmt = nullptr; }
    ;

shift_expression
    : simple_expression                                     { $$ = $1; }
    | simple_expression shift_operator simple_expression
        { $$.expr = TheParseContext.MakeBinaryOperation($1.expr, $2.code, $3.expr); }
    ;

shift_operator
    : SLL                                                   { $$.code = CSOpSll; }
    | SRL                                                   { $$.code = CSOpSrl; }
    | SLA                                                   { $$.code = CSOpSla; }
    | SRA                                                   { $$.code = CSOpSra; }
    | ROL                                                   { $$.code = CSOpRol; }
    | ROR                                                   { $$.code = CSOpRor; }
    ;

sign
    : '+'                                                   { $$.code = CSUOpPlus; }
    | '-'                                                   { $$.code = CSUOpMinus; }
    ;

signal_assignment_statement
    : label ':' target LESSER_EQUAL { $$.label = TheParseContext.DeclareLabel($1.name); TheParseContext.SetNonZeroDelaySeen(0); } delay_mechanism_opt waveform ';'
        { $$.stmt = MakeSequentialSignalAssignment($5.label, $3.expr, $6, $7.exprs); }
    | target LESSER_EQUAL { $$.label = nullptr; TheParseContext.SetNonZeroDelaySeen(0); } delay_mechanism_opt waveform ';'  { $$.stmt = MakeSequentialSignalAssignment($3.label, $1.expr, $4, $5.exprs); }
    ;

signal_declaration
    : SIGNAL identifier_list ':' subtype_indication signal_kind_opt expression_init_opt ';'
        { TheParseContext.DeclareSignals($2.strings, $4.type, $5.code, $6.expr, 0, 0); }
    ;

signal_kind_opt
    : signal_kind                                           { $$ = $1; }
    | %empty                                                { $$.code = 0; }
    ;

signal_kind
    : REGISTER                                              { $$.code = 1; }
    | BUS                                                   { $$.code = 2; }
    ;

signal_list
    /* Disconnection specifications are reported as not supported. */
    : signal_name_list                                      { $$.expr = nullptr; }
    | OTHERS                                                { $$.expr = nullptr; }
    | ALL                                                   { $$.expr = nullptr; }
    ;

signal_name_list
    : signal_name_list ',' complex_name                     { delete $3.expr; $$.expr = nullptr; }
    | complex_name                                          { delete $1.expr; $$.expr = nullptr; }
    ;

signature_ret
    : RETURN type_mark                                      { $$ = $2; }
    | %empty                                                { $$.symbol = nullptr; }
    ;

signature
    : '[' type_mark_list signature_ret ']'
        { $$.signature = MakeSignature($2.types, $3.symbol); }
    | '[' RETURN type_mark ']'
        { $$.signature = MakeSignature(nullptr, $3.symbol); }
    | %empty                                                { $$.signature = nullptr; }
    ;

signed_term
    : sign term
        { $$.expr = TheParseContext.MakeUnaryOperation($1.code, $2.expr); }
    | term                                                  { $$ = $1; }
    ;

simple_expression
    : simple_expression adding_operator term
        { $$.expr = TheParseContext.MakeBinaryOperation($1.expr, $2.code, $3.expr); }
    | signed_term                                           { $$ = $1; }
    ;

simple_name
    : KNOWN_IDENTIFIER
        { $$.symbol = ResolveAliasSymbol($1.symbol); }
    | IDENTIFIER
        { $$.symbol = MakeUnknownName($1.text); FreeTokenText($1.text); }
    ;

simple_symbol
    : KNOWN_IDENTIFIER
        { $$.symbol = ResolveAliasSymbol($1.symbol); }
    | IDENTIFIER
        { $$.symbol = MakeUnknownName($1.text); FreeTokenText($1.text); }
    | SUBPROGRAM_NAME
        { $$ = $1; TheParseContext.QueuePlaceholder($1.symbol); }
    ;

simplex_name
    : lib_prefix simple_name                                { $$ = $2; }
    | simple_name                                           { $$ = $1; }
    ;

slice_name
    : prefix '(' discrete_range ')'
        { $$.expr = MakeSliceName($1.expr, $3.expr); }
    ;

subprogram_body
    : subprogram_specification IS
          { $$.scope = TheParseContext.BeginSubprogramBody(SubprogramOf($1.symbol)); }
      subprogram_declarative_part VHDL_BEGIN subprogram_statement_part END subprogram_kind_opt
      designator_opt subprogram_body_end
        { TheParseContext.EndSubprogramBody(SubprogramOf($1.symbol), $6.stmts, $8.name, $9.name, $3.scope); }
    ;

subprogram_declaration
    : subprogram_specification ';'                          { TheParseContext.ReportHomograph(SubprogramOf($1.symbol)); }
    ;

subprogram_declarative_item
    : subprogram_declaration                                /* 739 */
    | subprogram_body                                       /* 740 */
    | type_declaration                                      /* 741 */
    | subtype_declaration                                   /* 742 */
    | constant_declaration                                  /* 743 */
    | unshared_variable_declaration                         /* 744 */
    | file_declaration                                      /* 745 */
    | alias_declaration                                     /* 746 */
    | attribute_declaration                                 /* 747 */
    | attribute_specification                               /* 748 */
    | use_clause                                            /* 749 */
    | group_template_declaration                            /* 750 */
    | group_declaration                                     /* 751 */
    | error ';'                                             { TheParseContext.RecoverDeclarativeItem(); }
    ;

subprogram_declarative_part
    : subprogram_declarative_part subprogram_declarative_item  /* 753 */
    | %empty                                                /* 754 */
    ;

subprogram_kind_opt
    : subprogram_kind                                       { $$ = $1; }
    | %empty                                                { $$.name = nullptr; }
    ;

subprogram_kind
    : PROCEDURE                                             { $$.name = "PROCEDURE"; }
    | FUNCTION                                              { $$.name = "FUNCTION"; }
    ;

subprogram_specification
    : PROCEDURE new_identifier { SetStrictName($2.name); TheParseContext.BeginSubprogram(CSParseContext::kProcedureList, $2.name, 0); } formal_parameter_list_paren_opt  { $$.symbol = TheParseContext.EndSubprogram(nullptr); ClearStrictName(); }
    | pure_impure_opt FUNCTION designator
          { SetStrictName($3.name); TheParseContext.BeginSubprogram(CSParseContext::kFunctionList, $3.name, $1.code); }
      formal_parameter_list_paren_opt RETURN type_mark
        { $$.symbol = TheParseContext.EndSubprogram($7.type); ClearStrictName(); }
    ;

pure_impure_opt
    : PURE                                                  { $$.code = 0; }
    | IMPURE                                                { $$.code = 1; }
    | %empty                                                { $$.code = 0; }
    ;

subprogram_statement_part
    : subprogram_statement_part sequential_statement        { $$.stmts = TheParseContext.AppendSequentialStatement($1.stmts, $2.stmt); }
    | %empty                                                { $$.stmts = new CSStatementArray; }
    ;

resolution_func
    : subprogram_name                                       { $$ = $1; }
    | unit_name                                             { TheParseContext.ReportBadResolutionFunction($1.symbol->GetNameStr()); $$.symbol = nullptr; }
    | type_mark                                             { TheParseContext.ReportBadResolutionFunction($1.symbol->GetNameStr()); $$.symbol = nullptr; }
    | KNOWN_IDENTIFIER                                      { TheParseContext.ReportBadResolutionFunction($1.symbol->GetNameStr()); $$.symbol = nullptr; }
    | IDENTIFIER                                            { TheParseContext.ReportBadResolutionFunction($1.text); FreeTokenText($1.text); $$.symbol = nullptr; }
    | LIBRARY_NAME                                          { TheParseContext.ReportBadResolutionFunction(LibraryNameOf($1.library)); $$.symbol = nullptr; }
    | PACKAGE_NAME                                          { TheParseContext.ReportBadResolutionFunction(UnitNameOf($1.unit)); $$.symbol = nullptr; }
    | NON_PACKAGE_NAME                                      { TheParseContext.ReportBadResolutionFunction(UnitNameOf($1.unit)); $$.symbol = nullptr; }
    ;

subtype_declaration
    : SUBTYPE new_identifier IS resolution_func type_mark constraint_opt ';'  { DeclareSubtype($2.name, $4.symbol, $5.type, $6.expr); }
    | SUBTYPE new_identifier IS type_mark constraint_opt ';'  { DeclareSubtype($2.name, nullptr, $4.type, $5.expr); }
    ;

subtype_indication_opt
    : ':' subtype_indication                                { $$ = $2; }
    | %empty                                                { $$.type = nullptr; }
    ;

subtype_indication_noresfun
    : type_mark constraint_opt                              { $$.type = TheParseContext.MakeSubtypeIndication($1.type, $2.expr, nullptr, nullptr); }
    ;

subtype_indication
    : resolution_func type_mark constraint_opt              { $$.type = MakeResolvedSubtype($1.symbol, $2.type, $3.expr); }
    | type_mark constraint_opt                              { $$.type = TheParseContext.MakeSubtypeIndication($1.type, $2.expr, nullptr, nullptr); }
    ;

record_field
    : any_name                                              { $$ = $1; }
    | ALL                                                   { $$.name = nullptr; }
    ;

target
    : complex_name                                          { $$ = $1; }
    | aggregate                                             { $$ = $1; }
    ;

term
    : factor                                                { $$ = $1; }
    | term multiplying_operator factor
        { $$.expr = TheParseContext.MakeBinaryOperation($1.expr, $2.code, $3.expr); }
    ;

timeout_clause_opt
    : timeout_clause                                        { $$ = $1; }
    | %empty                                                { $$.expr = nullptr; }
    ;

time_expression
    : expression                                            { $$.expr = TheParseContext.FinalizeTimeExpr($1.expr); }
    ;

timeout_clause
    : FOR time_expression                                   { $$ = $2; }
    ;

type_conversion
    : type_mark '(' expression ')'                          { $$.expr = TheParseContext.MakeTypeConversion($1.type, $3.expr); }
    ;

type_declaration
    : full_type_declaration                                 /* 794 */
    | incomplete_type_declaration                           /* 795 */
    ;

type_definition
    : scalar_type_definition                                /* 796 */
    | composite_type_definition                             /* 797 */
    | access_type_definition                                /* 798 */
    | file_type_definition                                  /* 799 */
    ;

type_mark_list
    : type_mark_list ',' type_mark
        { $$.types = AppendTypeMark($1.types, $3.symbol); }
    | type_mark
        { $$.types = AppendTypeMark(nullptr, $1.symbol); }
    ;

type_mark
    : lib_prefix TYPE_NAME                                  { $$.type = TypeMarkOf($2.symbol); }
    | TYPE_NAME                                             { $$.type = TypeMarkOf($1.symbol); }
    ;

unconstrained_array_definition
    : ARRAY '(' index_subtype_definition_list ')' OF subtype_indication  { TheParseContext.DeclareUnconstrainedArrayType(CurrentTypeName, $3.types, $6.type); }
    ;

unit_name
    : lib_prefix UNIT_NAME
        { $$.symbol = ResolveAliasSymbol($2.symbol); }
    | UNIT_NAME
        { $$.symbol = ResolveAliasSymbol($1.symbol); }
    ;

use_clause_list
    : use_clause_list use_clause                            /* 807 */
    | %empty                                                /* 808 */
    ;

use_clause
    : USE use_name_list ';'                                 /* 809 */
    ;

use_name_list
    : use_name_list ',' { ForceLastTokenUse(); } /* 810 */ use_name  /* 811 */
    | use_name                                              /* 812 */
    ;

use_unit
    : PACKAGE_NAME                                          { $$ = $1; }
    | NON_PACKAGE_NAME                                      { $$ = $1; }
    | ALL                                                   { $$.unit = nullptr; }
    ;

use_name
    : LIBRARY_NAME '.' PACKAGE_NAME '.' use_suffix          { TheParseContext.AddUseItemClause($3.unit, $5.symbol); }
    | LIBRARY_NAME '.' use_unit                             { TheParseContext.AddUseUnitClause($1.library, $3.unit); }
    | PACKAGE_NAME '.' use_suffix                           { TheParseContext.AddUseItemClause($1.unit, $3.symbol); }
    ;

use_suffix
    : ALL                                                   { $$.symbol = nullptr; }
    | KNOWN_IDENTIFIER
        { $$.symbol = ResolveAliasSymbol($1.symbol); }
    | SUBPROGRAM_NAME                                       { $$ = $1; }
    | TYPE_NAME                                             { $$ = $1; }
    ;

variable_assignment_statement
    : label ':' target COLON_EQUAL { $$.label = TheParseContext.DeclareLabel($1.name); } expression ';'  { $$.stmt = MakeVariableAssignment($5.label, $3.expr, $6.expr); }
    | target COLON_EQUAL { $$.label = nullptr; } expression ';'   { $$.stmt = MakeVariableAssignment($3.label, $1.expr, $4.expr); }
    ;

bad_assignment_statement
    : label ':' target '=' expression ';'                   { delete $5.expr; $$.stmt = TheParseContext.MakeBadAssignmentStmt($3.expr); }
    | target '=' expression ';'                             { delete $3.expr; $$.stmt = TheParseContext.MakeBadAssignmentStmt($1.expr); }
    ;

variable_declaration
    : shared_opt VARIABLE identifier_list ':' subtype_indication expression_init_opt ';'
        { TheParseContext.DeclareVariables($3.strings, $5.type, $6.expr, $1.code, 0, 0); $$ = $1; }
    ;

unshared_variable_declaration
    : variable_declaration                                  { TheParseContext.CheckSharedVariable($1.code, 0); }
    ;

shared_variable_declaration
    : variable_declaration                                  { TheParseContext.CheckSharedVariable($1.code, 1); }
    ;

shared_opt
    : SHARED                                                { $$.code = 1; }
    | %empty                                                { $$.code = 0; }
    ;

wait_statement
    : label_colon_opt WAIT
          { $$.stmt = BeginWait($1.label); }
      sensitivity_clause_opt condition_clause_opt timeout_clause_opt ';'
        { $$.stmt = EndWait($3.stmt, $4.exprs, $5.expr, $6.expr); }
    ;

waveform
    : waveform_element_list                                 { $$ = $1; }
    | UNAFFECTED                                            { $$.exprs = nullptr; }
    ;

waveform_element_list
    : waveform_element_list ',' waveform_element            { $$.exprs = AppendExpression($1.exprs, $3.expr); }
    | waveform_element                                      { $$.exprs = AppendExpression(nullptr, $1.expr); }
    ;

waveform_element
    : expression                                            { $$.expr = MakeWaveElement($1.expr, nullptr); }
    | expression AFTER time_expression                      { $$.expr = MakeWaveElement($1.expr, $3.expr); }
    ;

/* Rule 842, kept after all the others so that their numbers stay: a slice of the result of a
   call without actuals, F(1 TO 2) (LRM 93 6.5). After a subprogram name the '(' is shifted,
   and the list of a call holds no ranges, so without this rule the range was a syntax error.
   A list of expressions stays the call's list (rule 399). */
slice_name
    : subprogram_name '(' discrete_range ')'
        { $$.expr = MakeSliceName(TheParseContext.MakeParameterlessCall($1.symbol), $3.expr); }
    ;

/* Rules 843 to 846, after the others for the same reason: the name an alias declaration
   aliases, with its library prefix or without. A character literal is no name by itself
   (LRM 93 6.1): an alias of one names it by an expanded name, STD.STANDARD.'1'. */
alias_simplex_name
    : lib_prefix simple_name                                { $$ = $2; }
    | simple_name                                           { $$.symbol = TheParseContext.CheckBareAliasName($1.symbol); }
    ;

alias_subprogram_name
    : lib_prefix SUBPROGRAM_NAME                            { $$ = $2; }
    | SUBPROGRAM_NAME                                       { $$.symbol = TheParseContext.CheckBareAliasName($1.symbol); }
    ;

/* Rules 847 and 848, after the others for the same reason: the ';' that ends a subprogram
   body. An error in its place (a second name, END PROCEDURE p q;) still ends the body there,
   so that recovery throws away only the rest of the end and the declarations after the
   body are read as usual. */
subprogram_body_end
    : ';'
    | error ';'
    ;

/* Rule 849, after the others so that their numbers stay: an operator symbol is a name that
   an alias may denote, with a signature choosing one of its functions. */
alias_non_object
    : operator_symbol                                       { $$.symbol = TheParseContext.LookupOperator($1.name); }
    ;
%%

/* The engine calls yyerror only when its stacks would pass YYMAXDEPTH. */
static void yyerror(const char *)
{
    ReportSyntaxError("parser stack overflow");
}

static int yyreport_syntax_error(const yypcontext_t *context)
{
    int expected[kMaxExpectedTokens];
    int count = 0;
    const bool defaultOnly = yypact_value_is_default(yypact[+*context->yyssp]);
    if (!defaultOnly) {
        yysymbol_kind_t kinds[kMaxExpectedTokens];
        count = yypcontext_expected_tokens(context, kinds, kMaxExpectedTokens);
        for (int i = 0; i < count; ++i)
            expected[i] = kinds[i];
    }
    const std::string text =
        SyntaxErrorText(defaultOnly, yypcontext_token(context), expected, count);
    ReportSyntaxError(text.c_str());
    return 0;
}

template <class State>
static CSParseValue ReleaseRuleValues(const State *states, CSParseValue *values, int count)
{
    for (int i = 0; i < count; ++i)
        yydestruct("Unbuilt", YY_ACCESSING_SYMBOL(states[i]), &values[i]);
    return CSParseValue{};
}

// The internal token numbers and the rule numbers that the messages and the actions rely on.
static_assert(YYNTOKENS == 142 && YYNNTS == 393 && YYNRULES == 849,
              "the grammar has its 142 terminals, 393 nonterminals and 849 rules");

int GrammarSymbolCount()
{
    return YYNTOKENS + YYNNTS;
}

const char *GrammarSymbolName(int symbol)
{
    // The generator names these two in words of its own.
    if (symbol == YYSYMBOL_YYEOF)
        return "$end";
    if (symbol == YYSYMBOL_YYUNDEF)
        return "$undefined";
    return yysymbol_name(static_cast<yysymbol_kind_t>(symbol));
}

int GrammarSymbolOfToken(int code)
{
    return code <= 0 ? YYSYMBOL_YYEOF : YYTRANSLATE(code);
}

// The state the generator's driver goes to after reducing by a rule for lhs, state being on top.
static constexpr int yygotostate(int state, int lhs)
{
    const int symbol = lhs - YYNTOKENS;
    const int index = yypgoto[symbol] + state;
    return 0 <= index && index <= YYLAST && yycheck[index] == state ? yytable[index]
                                                                    : yydefgoto[symbol];
}

// What the driver does with token in state: a positive value shifts to that state, a negative
// one reduces by that rule, 0 is an error.
static constexpr int yyactionon(int state, int token)
{
    const int pact = yypact[state];
    const int index = pact + token;
    if (!yypact_value_is_default(pact) && 0 <= index && index <= YYLAST &&
        yycheck[index] == token) {
        const int action = yytable[index];
        return yytable_value_is_error(action) ? 0 : action;
    }
    return -yydefact[state];
}

// The steps token takes, read in state, until it is an any_name: reductions by empty rules
// (mid-rule actions, empty options), its shift, and reductions without a look-ahead by rules of
// one symbol (any_name: IDENTIFIER, or any_symbol: KNOWN_IDENTIFIER then any_name: any_symbol);
// reached is -1 when the token takes another way.
struct yynamesteps {
    int emptyRules[4] = {};
    int emptyCount = 0;
    int reached = -1; // the state after any_name
    constexpr bool operator==(const yynamesteps &) const = default;
};

static constexpr yynamesteps yystepstoanyname(int state, yysymbol_kind_t token)
{
    yynamesteps steps;
    int stack[8] = {state};
    int top = 0;
    int action = yyactionon(state, token);
    for (; action < 0; action = yyactionon(stack[top], token)) {
        const int rule = -action;
        if (yyr2[rule] != 0 || steps.emptyCount == 4)
            return {};
        steps.emptyRules[steps.emptyCount++] = rule;
        stack[top + 1] = yygotostate(stack[top], yyr1[rule]);
        ++top;
    }
    if (action == 0)
        return {};
    stack[++top] = action;
    for (int length = 0; length < 3; ++length) {
        const int rule = yydefact[stack[top]];
        if (!yypact_value_is_default(yypact[stack[top]]) || rule == 0 || yyr2[rule] != 1)
            return {};
        stack[top] = yygotostate(stack[top - 1], yyr1[rule]);
        if (yyr1[rule] == YYSYMBOL_any_name) {
            steps.reached = stack[top];
            return steps;
        }
    }
    return {};
}

// Worked out by the compiler: the build makes the generator's tables constant expressions.
static constexpr std::array<bool, YYNSTATES> yynamealone = [] {
    std::array<bool, YYNSTATES> states{};
    for (int state = 0; state < YYNSTATES; ++state) {
        const yynamesteps identifier = yystepstoanyname(state, YYSYMBOL_IDENTIFIER);
        states[state] = identifier.reached >= 0;
        for (yysymbol_kind_t token : {YYSYMBOL_KNOWN_IDENTIFIER, YYSYMBOL_TYPE_NAME,
                                      YYSYMBOL_SUBPROGRAM_NAME, YYSYMBOL_UNIT_NAME})
            states[state] = states[state] && yystepstoanyname(state, token) == identifier;
    }
    return states;
}();

int GrammarStateCount()
{
    return YYNSTATES;
}

bool GrammarTakesNameAlone(int state)
{
    return 0 <= state && state < YYNSTATES && yynamealone[state];
}
